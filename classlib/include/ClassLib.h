// The whole class library in one include.
#pragma once

#include "ClassLibApi.h"
#include "CObject.h"
#include "CString.h"
#include "CArray.h"
#include "CList.h"
#include "CMap.h"
#include "CTime.h"
#if defined(_WIN32)
#include "CRect.h"
#include "CCmdTarget.h"
#include "ModuleState.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "CGdiObject.h"
#include "CDC.h"
#include "CDialog.h"
#include "CButton.h"
#include "CListCtrl.h"
#include "CImageList.h"
#include "CFile.h"
#include "CMenu.h"
#include "CColorDialog.h"
#include "CToolBar.h"
#include "CFrameWnd.h"
#include "AfxOle.h"
#endif
