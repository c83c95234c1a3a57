#!/usr/bin/env bash
# The export table of VEMOParts.dll: every name a host or the viewer links by.
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
source "$top/cmake/export-table.sh" "$1"
source "$top/outside/wexa/records/record-exports.sh"
# The one export by plain name, and no decorated twin of it.
expect GetVersionInfo
refuse 'GetVersionInfo@4'
refuse _GetVersionInfo
# Data.
for n in MsgId m_pDllComVEMOPartsApp m_pDllComPartsComObj mDllComMsgBoxState \
         mDllComMsgBoxStyle m_DllComsecret m_DllHolidayFgTbl m_HolidayDBid nMemorialAry; do
  expect "$n"
done
# Nothing else by a plain name: every other function keeps its C++ name.
plain=$(grep -v '^_Z' <<<"$names" | LC_ALL=C sort | tr '\n' ' ')
want='GetVersionInfo MsgId mDllComMsgBoxState mDllComMsgBoxStyle m_DllComsecret m_DllHolidayFgTbl m_HolidayDBid m_pDllComPartsComObj m_pDllComVEMOPartsApp nMemorialAry '
if [ "$plain" != "$want" ]; then
  echo "plain-named exports: $plain"; failed=1
fi
# The default-colour table is each module's own.
refuse PimColorDefaults
# Free functions keep their C++ names.
expect _Z12InitPartsDLLv
expect _Z11GetPartsAppv
expect _Z19GetMessageBoxStatusv
expect _Z18GetMessageBoxStylev
# The record operations shared with the communication start-up library.
expect_record_exports
# The date formatter and the typed-date readers.
expect _Z13PIMTimeFormatPKcRK8CPIMTime
expect _Z12IsDataStringR7CStringP8CPIMTime
expect _Z13SetDataStringPKcP8CPIMTime
expect _Z9CrLfToSpcR12CStringArray
# The application object, every member with the argument types hosts call it with
# (j UINT, i int, m COLORREF, l long, t WORD), and the GDI set.
for m in C1Ev D1Ev \
         11GetTimeModeEv 11SetTimeModeEj 17GetStartDayOfWeekEv 17SetStartDayOfWeekEj \
         17GetColorDayOfWeekEj 17SetColorDayOfWeekEjm 15GetHolidayColorEv 15SetHolidayColorEm \
         13GetMonthColorEi 13SetMonthColorEim 11GetAppColorEj 17GetDuplicateColorEi \
         15GetDayAMPMColorEj 19GetAddressBaseColorEj 15InitPaletteCodeEP8CPalette \
         15GetSendProtocolEv 15SetSendProtocolEj 9GetTargetEv 9SetTargetEj \
         11GetSendModeEv 11SetSendModeEji 14GetAddressModeEv 14SetAddressModeEj \
         11GetLineTypeEv 11GetLineModeEj 11SetLineModeEji 11GetLineInfoEv 11SetLineInfoEi \
         11GetSendTypeEv 11SetLinePropEv \
         14GetCurrentDateEP8CPIMTime 14SetCurrentDateE8CPIMTime \
         10GetAppFontEj 13GetAppPaletteEv \
         24GetApplicationProfileIntElP8CWEXAObjPKcS3_lRl \
         26WriteApplicationProfileIntElP8CWEXAObjPKcS3_l \
         19GetHolidayDayOfWeekElP8CWEXAObjj 19SetHolidayDayOfWeekElP8CWEXAObjjj \
         9GetPasswdElP8CWEXAObj \
         18GetApplicationInfoElP8CWEXAObjPcPS2_Pt 18SetApplicationInfoElP8CWEXAObjPcS2_t \
         13SetUrlAddressE7CString; do
  expect "_ZN13CVEMOPartsApp$m"
done
expect _ZN12CPartsComObjC1Ev
expect _ZN12CPartsComObjD1Ev
# The drawing and message helpers, with the argument types hosts call them with.
for m in C1EP4CWnd D1Ev 13PimMessageBoxER7CStringjPKcS3_ 13PimMessageBoxEjjPKcS1_ \
         14InfoMessageBoxEjPKcS1_ 17TmpInfoMessageBoxE7CStringPKcS2_ \
         14WarnMessageBoxEjjPKcS1_ 17TmpWarnMessageBoxE7CStringjPKcS2_ \
         15ErrorMessageBoxEjjPKcS1_ 18TmpErrorMessageBoxE7CStringjPKcS2_ \
         18ErrorMessageBoxDecEjjl 14WexaErrMsgDispEiii \
         15QueryNewPaletteEP4CWnd 14PaletteChangedEP4CWndS1_ \
         11InitEditMapEv 13ModifyEditMapEii 11FindEditMapEP4CWnd \
         7EditCutEv 8EditCopyEv 9EditPasteEv 8EditUndoEv 13EditSelectAllEv \
         10CanEditCutEP4CWndi 11CanEditCopyEP4CWndi 12CanEditPasteEP4CWndi \
         11CanEditUndoEP4CWndi 16CanEditSelectAllEP4CWndi 11CanEditMenuEP4CWnd6CPoint; do
  expect "_ZN10CPIMCommon$m"
done
for m in C1EP3CDC D1Ev D0Ev 11classCPIMDCE 15DrawControlRectE5CRect 15DrawControlEdgeE5CRect \
         13DrawFieldEdgeE5CRect 13DrawGroupEdgeE5CRect 15DrawHorizonEdgeE5CRect \
         15DrawHorizonEdgeE6CPointS0_ 14DrawHeaderEdgeE5CRecti 14DrawButtonEdgeE5CRecti \
         13DrawLocalEdgeE5CRect 14DrawStatusEdgeE5CRect 12DrawFaceRectE5CRect \
         13DrawFieldRectE5CRect 8DrawLineE8tagPOINTS0_ 8DrawLineE8tagPOINTS0_mii \
         4LineEiiiimii 13DrawTitleRectE5CRect7CStringji 13DrawTitleRectEm5CRect7CStringji \
         14DrawHeaderRectE5CRect7CStringji 14DrawHeaderRectEm5CRect7CStringji \
         12DrawTextRectE5CRect7CStringj 14DrawTitlebarDbEP4CWndm 8DrawIconE6CPointt \
         14DrawItemBitmapE6CPointt7CString 8DrawIconE6CPointR7CString \
         12DrawLinkIconE6CPointR7CStringi 8DrawIconE6CPointRP7HICON__ \
         16MakeSenterBitmapEP3CDCP7CBitmapPP7HICON__i 16MakeSenterBitmapEP3CDCP7CBitmapS3_i \
         14MakeCopyBitmapEP3CDCP7CBitmapS3_ii; do
  expect "_ZN6CPIMDC$m"
done
expect _ZTV6CPIMDC
expect _ZNK6CPIMDC15GetRuntimeClassEv
# Day colouring and the holiday caches (m DWORD, l long, P8CWEXAObj the database object).
expect _Z15GetMemorialDatalP8CWEXAObj
expect _Z17GetHolidayOfMonthlP8CWEXAObjiiPh
expect _Z25InitGetHolidayOfMonthCashlP8CWEXAObj
expect _Z20GetHolidayOfMonthBitlP8CWEXAObjii
for m in C1Ev D1Ev 13GetMonthColorEi 13RoundRGBValueEi 18GetMonthFrameColorEi \
         14GetInvertColorEm 12GetWeekColorEi 22GetWeeklyHolidayStatusElP8CWEXAObji \
         15GetHolidayColorEv 19GetAnniversaryColorEv 13DEF_DATECOLORElP8CWEXAObjP9_dateInfo \
         13InitDateColorElP8CWEXAObj8CPIMTimei 12GetDateColorElP8CWEXAObj8CPIMTime \
         23SetDateColorAnniversaryE8CPIMTimeii 23SetDateColorAnniversaryEPcii \
         15ClearInfoBufferE8CPIMTime 18FirstReadMonthInfoElP8CWEXAObj8CPIMTimeS2_ \
         22GetMonthPopupDateColorElP8CWEXAObj8CPIMTime 18GetDateHolidayFlagE8CPIMTime \
         18SetDateHolidayFlagE8CPIMTimei 17InvalidatePopDateE8CPIMTimei \
         11GetNextDateE8CPIMTime 11GetPrevDateE8CPIMTime 23MakeSearchHolidayStringER8CPIMTimePc \
         27MakeSearchAnniversaryStringER8CPIMTimePci 15MakeDateFromMWDEi7CStringP8CPIMTime \
         16MakeDateFromDateEiR8CPIMTimePS0_ 24GetInfoFromHolidayFukuroElP8CWEXAObjP9_dateInfo \
         28GetInfoFromAnniversaryFukuroElP8CWEXAObjP9_dateInfoi; do
  expect "_ZN10CPIMDColor$m"
done
for m in C1Ev aSERKS_ 7PutInfoER9_dateInfo 10RemoveInfoEP9_dateInfo 12GetInfoFirstEv \
         11GetInfoNextEv 6SearchE8CPIMTime 10UpdateInfoER9_dateInfoi 12UpdateOrInfoER9_dateInfoi \
         8PutInfo2ER9_dateInfo 14GetNearestDateEP9_dateInfo8CPIMTime \
         17GetMaxDateHolidayEP9_dateInfo 17GetMinDateHolidayEP9_dateInfo \
         14UpdateLocationE8CPIMTimei 11ClearBufferEv 7IsEmptyEv 11GetRestRoomEv; do
  expect "_ZN11CDateBuffer$m"
done
for m in C1Ev 4InitE8CPIMTimeii 9StartDateE8CPIMTime 7EndDateE8CPIMTime 9ShiftDateE8CPIMTimei \
         10FillBufferElP8CWEXAObj 8FillNextElP8CWEXAObj8CPIMTime \
         31UpdateBufferByAnniversaryFukuroElP8CWEXAObji 29UpdateLocationByToggleHolidayE8CPIMTimei; do
  expect "_ZN14CDateColorInfo$m"
done
# The one-month calendar, with its message map, run-time class and weekday names.
for m in C1Ev D1Ev D0Ev 11m_DayOfWeekE 21classCOneMonthCalCtrlE 17GetThisMessageMapEv \
         12InitCalendarElP8CWEXAObj 14ChangeCalendarEl 15SetCurrentMonthE8CPIMTime \
         17SetStartDayOfWeekEi 12SetDateColorE12MemorialDatami 14UnSetDateColorE12MemorialDatai \
         14CheckColorDateE8CPIMTime 13CreateFitFontER3CDCRK5CSizeP5CFont \
         16DrawBaseCalenderEP6CPIMDC 14RedrawCalendarEP6CPIMDCi \
         12GetPosOfRectE6CPointP5CRectP8CPIMTime 14InvertDayToDayE8CPIMTimeS0_ \
         8OnCreateEP16tagCREATESTRUCTA 6OnSizeEjii 13OnLButtonDownEj6CPoint; do
  expect "_ZN16COneMonthCalCtrl$m"
done
expect _ZTV16COneMonthCalCtrl
expect _ZNK16COneMonthCalCtrl15GetRuntimeClassEv
# The balloon, embedded by value in other modules: constructor, destructor, virtual table.
for m in C1Ev D1Ev 6CreateEP4CWndP5CFontm 9SetOffsetE6CPoint11BALLOONBASE \
         9SetOffsetE6CPoint11BALLOONBASES0_S1_ 9SetOffsetE6CPoint11BALLOONBASES0_S1_S0_S1_ \
         9SetOffsetE6CPoint11BALLOONBASES0_S1_S0_S1_S0_S1_ 11ShowBalloonE7CString6CPoints \
         11MoveBalloonEi 16classCPIMBalloonE; do
  expect "_ZN11CPIMBalloon$m"
done
expect _ZTV11CPIMBalloon
# The buttons, colour picker, static and tool bar: virtual tables, message maps and
# run-time classes; the tool bar is held by value in the viewer's frame.
for c in 9CAPButton 10CPIMButton 13CPIMCalButton 9CPIMColor 15CPIMColorDialog 10CPIMStatic \
         13CPIMTabButton 11CPIMToolBar; do
  expect "_ZTV$c"
  [ "$c" = 15CPIMColorDialog ] || expect "_ZN${c}C1Ev"
  expect "_ZN${c}D1Ev"
  expect "_ZNK${c}15GetRuntimeClassEv"
done
expect _ZN15CPIMColorDialogC1EmmP4CWnd
for c in 9CAPButton 10CPIMButton 13CPIMCalButton 9CPIMColor 10CPIMStatic 13CPIMTabButton 11CPIMToolBar; do
  expect "_ZNK${c}13GetMessageMapEv"
done
for n in _ZN10CPIMButton11LoadBitmapsEjjjj _ZN10CPIMButton11LoadBitmapsEPKcS1_S1_S1_ \
         _ZN10CPIMButton9SetBitmapEP9HBITMAP__ _ZNK10CPIMButton9GetBitmapEv _ZN10CPIMButton9GetBitmapEv \
         _ZN13CPIMCalButton14SetCaptureModeEi _ZNK13CPIMCalButton14GetCaptureModeEv \
         _ZN13CPIMCalButton14GetCaptureModeEv _ZN9CPIMColor6CreateEmRK7tagRECTP4CWndj \
         _ZN9CPIMColor8SetColorEm _ZN9CPIMColor8GetColorEv _ZNK9CPIMColor8GetColorEv \
         _ZN9CPIMColor17PreSubclassWindowEv _ZN9CPIMColor13OnChildNotifyEjjlPl \
         _ZN9CPIMColor8DrawItemEP17tagDRAWITEMSTRUCT _ZN9CPIMColor11MeasureItemEP20tagMEASUREITEMSTRUCT \
         _ZN10CPIMStatic6CreateEPKcmRK7tagRECTP4CWndj _ZN10CPIMStatic17PreSubclassWindowEv \
         _ZN10CPIMStatic9SetBitmapEP9HBITMAP__ _ZN13CPIMTabButton8SetStateEi _ZNK13CPIMTabButton8GetStateEv \
         _ZN13CPIMTabButton8GetStateEv \
         _ZN13CPIMTabButton8DrawItemEP17tagDRAWITEMSTRUCT _ZN11CPIMToolBar6SetWndEP4CWnd \
         _ZN11CPIMToolBar16classCPIMToolBarE; do
  expect "$n"
done
# The self-painting calendar and the date combo with its edit.
for m in C1Ev D1Ev 18classCPIMSingleCalE 17GetThisMessageMapEv 6CreateERK7tagRECTP4CWndjj \
         14SetDisplayDateE8CPIMTime 14GetDisplayDateEv 11SetWindowIDEj 11GetWindowIDEv \
         12GetPrevMonthE8CPIMTime 12GetNextMonthE8CPIMTime 13CheckCalMonthE8CPIMTime \
         14UpdateCalendarEv 24PostMessageCalSelectDateEl 12CreateCalBtnEP13CPIMCalButton5CRectjj \
         18CreateCalTitleFontER3CDCRK5CSizeP5CFont 12DrawCalTitleEP6CPIMDC 11PtInCalRectE6CPoint; do
  expect "_ZN13CPIMSingleCal$m"
done
for m in C1Ev D1Ev 15classCPIMPopCalE 17GetThisMessageMapEv 6CreateEmRK7tagRECTP4CWndj \
         17PreSubclassWindowEv 12InitCalendarElP8CWEXAObj 7SetDateEP8CPIMTime 7GetDateEv \
         15CheckPopCalDateEv 13GetPopCalDateEv 16SetClearBtnStateEi 16GetClearBtnStateEv \
         15GetDroppedStateEv 12ShowDropDownEi 17SetPopCalDateEditEjl 17EndPopCalDateEditEjl \
         15OnCalSelectDateEjl; do
  expect "_ZN10CPIMPopCal$m"
done
for m in C1Ev D1Ev 20classCPIMPopEditDateE 17GetThisMessageMapEv 14KillPopCalEditEv 14SetCalEditDateEv; do
  expect "_ZN15CPIMPopEditDate$m"
done
for c in 13CPIMSingleCal 10CPIMPopCal 15CPIMPopEditDate; do
  expect "_ZTV$c"
  expect "_ZNK${c}15GetRuntimeClassEv"
done
# OLE data transfer, with the interfaces' methods (their own calling convention: @ and the
# bytes of their arguments) and the drop record's callbacks.
for n in _ZN14CPIMDataObjectC1Ev _ZN14CPIMDataObjectD1Ev _ZN14CPIMDataObject7SetDataEP12CPIMDropData \
         _ZN14CPIMDataObject18FilesToIDataObjectEP4CWnd7CStringR12CStringArray \
         _ZN14CPIMDataObject7GetDataEP12tagFORMATETCP12tagSTGMEDIUM@12 _ZN14CPIMDataObject12QueryGetDataEP12tagFORMATETC@8 \
         _ZN14CPIMDataObject13EnumFormatEtcEmPP14IEnumFORMATETC@12 _ZTV14CPIMDataObject \
         _ZN17CPIMEnumFormatEtcC1EmP12tagFORMATETC _ZN17CPIMEnumFormatEtc4NextEmP12tagFORMATETCPm@16 \
         _ZN17CPIMEnumFormatEtc4SkipEm@8 _ZN17CPIMEnumFormatEtc5CloneEPP14IEnumFORMATETC@8 _ZTV17CPIMEnumFormatEtc \
         _ZN14CPIMDropSourceC1Ev _ZN14CPIMDropSourceD1Ev _ZN14CPIMDropSource13SetDropCursorEP11CDropCursor \
         _ZN14CPIMDropSource13SetLinkCursorEv _ZN14CPIMDropSource17QueryContinueDragEim@12 \
         _ZN14CPIMDropSource12GiveFeedbackEm@8 _ZTV14CPIMDropSource \
         _ZN14CPIMDropTargetC1EP15CPIMNotifyClass _ZN14CPIMDropTarget13SetDropFormatEj \
         _ZN14CPIMDropTarget9DragEnterEP11IDataObjectm7_POINTLPm@24 _ZN14CPIMDropTarget8DragOverEm7_POINTLPm@20 \
         _ZN14CPIMDropTarget9DragLeaveEv@4 _ZN14CPIMDropTarget4DropEP11IDataObjectm7_POINTLPm@24 _ZTV14CPIMDropTarget \
         _ZN15CPIMNotifyClass15OnDropOperationER12CPIMDropData _ZN15CPIMNotifyClass11OnDragEnterEm6CPointm \
         _ZN15CPIMNotifyClass10OnDragOverEP12CPIMDropDatam6CPointm _ZN15CPIMNotifyClass11OnDragLeaveEv \
         _ZTV15CPIMNotifyClass _Z14PimSetDragLoopPFlP11IDataObjectP11IDropSourcemPmE; do
  expect "$n"
done
# Document tips.
for m in C1EP8CWEXAObjlP4CWnd D1Ev 7SetDBidEl 16GetLinkFileAheadE7CStringRS0_ 14CreateLinkFileE7CStringPS0_ \
         14CreateLinkFileE7CStringS0_ 12CopyLinkFileE7CStringPS0_ 12CopyLinkFileE7CStringS0_PS0_ \
         13FileAttrCheckEm 13FileInfoCheckE7CString 10GetRegNameEPcS0_ 16IsDocTipDropCopyEv \
         9IsDocOnlyEP11CSelectTips 10DocTipOpenEl 14DropCreateTipsER12CStringArrayP11CSelectTipsi \
         12DropCopyTipsElR11CSelectTipsPS0_i 10AddNewTipsER12CStringArrayP11CSelectTipsii \
         13DeleteDocTipsER11CSelectTips 19GetTipsFromCopyFileER11CSelectTipsR7CStringR12CStringArray \
         16DeleteViewerTempER12CStringArrayiP11CSelectTips 13InitalDocTipsEP11CSelectTipsS1_; do
  expect "_ZN12CDocTipTreat$m"
done
# The edit field and the input-method wrappers.
for m in C1EP4CWnd D1Ev 13GetOpenStatusEP4CWnd 13SetOpenStatusEiP4CWnd 4OpenEP4CWnd 5CloseEP4CWnd \
         19GetConversionStatusERmS0_P4CWnd 19SetConversionStatusEmmP4CWnd \
         20GetCompositionWindowER18tagCOMPOSITIONFORMP4CWnd 20SetCompositionWindowER18tagCOMPOSITIONFORMP4CWnd \
         20GetCompositionStringEmPvmP4CWnd 20GetCompositionStringEmR7CStringiP4CWnd \
         16HankakuToZenkakuER7CStringRKS0_ 13SetDefaultWndEP4CWnd 13GetDefaultWndEv; do
  expect "_ZN7CPIMIme$m"
done
expect _ZN9CPIMImeEx14SetHankakuKanaEP4CWnd
expect _ZN9CPIMImeEx16SetHiraganaKanjiEP4CWnd
expect _Z18PimSetImeFunctionsPK15PIMImeFunctions
for m in C1Ev D1Ev 10SetYomiWndEPS_ 11SetProPertyEii 23OnSetfocusHiraganaKanjiEv \
         24OnKillfocusHiraganaKanjiEv 15OnDropOperationER12CPIMDropData 13classCPimEditE 17GetThisMessageMapEv; do
  expect "_ZN8CPimEdit$m"
done
expect _ZTV8CPimEdit
# The report list, its row record and its header.
for m in C1Ej D1Ev 6CreateERK7tagRECTP4CWndjmmjii 12InsertColumnEiPKcii 8DrawItemEP17tagDRAWITEMSTRUCT \
         7AddDataEPNS_20CPIMListCtrlDataTypeE 7AddDataERNS_20CPIMListCtrlDataTypeE \
         7SetDataEiRNS_20CPIMListCtrlDataTypeE 10DeleteDataEi 13DeleteAllDataEv 16DeleteSelectDataEv \
         12SetIconImageEiP7CBitmapm 12SetIconImageEiP7HICON__ 12AddIconImageEP7HICON__ 12AddIconImageEP7CBitmapm \
         7GetDataEiPNS_20CPIMListCtrlDataTypeE 24CaluclatePositionToFieldE6CPointRi \
         14GetSelectItemsEP11CDWordArray 14GetSelectItemsEP11CSelectTips 14SetSelectItemsEP11CDWordArray \
         13SetSelectItemEl 14SetSelectItemsER11CSelectTips 13AllSelectItemEv 15AllSelectCancelEv 9SetCurSelEi \
         9GetCurSelEv 9SetCurPosEii 11SetTopIndexEi 8SetTitleER12CStringArray 8GetTitleEP12CStringArray \
         11SetSelWidthER11CDWordArray 11GetSelWidthEP11CDWordArray 14GetColumnWidthEv 15ChangeViewStyleEj \
         12IsVScrollBarEv 13GetHeaderHwndEv 15GetHeaderHeightEv 15GetHeightAdjustEi 17classCPIMListCtrlE \
         20CPIMListCtrlDataTypeC1Ev 20CPIMListCtrlDataTypeD1Ev; do
  expect "_ZN12CPIMListCtrl$m"
done
expect _ZN12CPIMListCtrl13GetColumCountEv
expect _ZN12CPIMListCtrl16GetHscrollMarginEv
expect _ZTV12CPIMListCtrl
expect _ZTVN12CPIMListCtrl20CPIMListCtrlDataTypeE
expect _ZN14CPIMHeaderCtrlC1Eiij
expect _ZTV14CPIMHeaderCtrl
# The PIM item list.
for m in C1Ev D1Ev 6CreateEP8CWEXAObjlP4CWnd5CRectjmm 7SetDBIDEl 13SetSecretModeEj 8AddTipIDEl \
         13SetSelectTipsEP11CSelectTips 13GetSelectTipsEP11CSelectTips 14GetSelectItemsEP11CSelectTips \
         13AllSelectItemEv 11DeleteTipIDEl 17DeleteSelectItemsEv 14DeleteAllItemsEv 15ChangeViewStyleEj \
         12DropDataCopyEiiP12CPIMDropCopyP12CPIMDropData 17PasteBordCopyTipsEP8CWEXAObjlP11CSelectTipsR12CPIMDropCopyi \
         8CopyPlanEP8CWEXAObjlPllli 15GetMostPositionEP8CWEXAObjll \
         15GetMostPositionEP8CWEXAObjlli8CPIMTimeS2_i 16CheckOverlapDateE8CPIMTimeS0_S0_S0_ 13classCPIMListE; do
  expect "_ZN8CPIMList$m"
done
expect _ZTV8CPIMList
# The time bar, with the argument types of its operations (m DWORD, s short).
for m in C1ElP8CWEXAObjiii D1Ev 12SetTimeRangeEii 14SetCurrentDateE8CPIMTime \
         8InitDataE8CPIMTimeP19CPIMDayScheduleData 11SetWEXADBIDEl8CPIMTime \
         10ChangeModeEiP19CPIMDayScheduleData 8LoadDataEP19CPIMDayScheduleData 10DeleteDataEi \
         7AddDataE8CPIMTimeS0_mlPi 13SetCurrentTipElP8CPIMTimeS1_m 13GetCurrentTipEPP8CPIMTimeS2_Pm \
         23CalculateObjectLocationEv 23CalculateTimeToPositionE8CPIMTime 23CalculateTimeToPositionEii \
         23CalculatePositionToTimeE6CPoint 11TimebarRectE8CPIMTimeS0_i 9BarOffsetEi \
         15BalloonPositionE8CPIMTime 11wheelScrollEs 11DragTimeBarE12DRAG_TIME_ID6CPoint \
         22classCPIMTimeBarWindowE; do
  expect "_ZN17CPIMTimeBarWindow$m"
done
expect _ZTV17CPIMTimeBarWindow
# The anniversary dialog.
for m in C1EP4CWnd D1Ev 6CreateEP12MemorialDatai 12OnInitDialogEv 15SetMemorialDataEv 15GetMemorialDataEv \
         15ChkMemorialDataEv 16SendMemorialDataEv 9ChkModifyEv 19MemorialAddDlgCloseEv \
         21EnableMonthAndDayModeEv 22EnableMonthAndWeekModeEv 15ChangeIntToCharEi 15ChangeCharToIntEPc \
         11OnMemradio1Ev 11OnMemradio2Ev 23classCPIMMemorialAddDlgE; do
  expect "_ZN18CPIMMemorialAddDlg$m"
done
expect _ZTV18CPIMMemorialAddDlg
# The data-organize dialogs and their list.
for m in C1EP8CWEXAObjlliP4CWndi D1Ev 7DoModalEv 12OnInitDialogEv 19classCVEMODataOrderE; do
  expect "_ZN14CVEMODataOrder$m"
done
for m in C1EP8CWEXAObjllP11CSelectTipsiP4CWnd D1Ev 7DoModalEv 12OnInitDialogEv 27classCPIMDataOrderResultDlgE; do
  expect "_ZN22CPIMDataOrderResultDlg$m"
done
for m in C1Ev D1Ev 6CreateERK7tagRECTP4CWndjmmjii 11AddIconDataEPNS_21CPIMDataOrderDataTypeEP7HICON__ \
         13AddBitmapDataEPNS_21CPIMDataOrderDataTypeEP7CBitmap 13DeleteAllDataEv 8DrawIconEP3CDC5CRect \
         12DrawCheckBoxEP3CDC5CRecti 21CPIMDataOrderDataTypeC1Ev 22classCPIMDataOrderListE; do
  expect "_ZN17CPIMDataOrderList$m"
done
for v in 14CVEMODataOrder 22CPIMDataOrderResultDlg 17CPIMDataOrderList; do
  expect "_ZTV$v"
done
if [ $failed -ne 0 ]; then
  echo "0 passed, 1 failed"; exit 1
fi
echo "exports: $(printf '%s\n' "$names" | wc -l) names checked"
