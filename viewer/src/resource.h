// Resource and command identifiers of the viewer module.
#pragma once

#define IDR_VIEWERTYPE 128           // template: menu, icon, accelerators, document strings
#define IDR_VIEWER_TOOLBAR 130
#define IDC_CURSOR_WHOLE 134
#define IDC_CURSOR_DRAG 135
#define IDC_CURSOR_FACE 136

#define IDS_ASSOC_INVALID 129        // ShellExecute 27
#define IDS_ASSOC_NONE 130           // ShellExecute 31
#define IDS_FILE_NOT_FOUND 131       // ShellExecute 2
#define IDS_PATH_NOT_FOUND 132       // ShellExecute 3
#define IDS_ASSOC_FAILED 133         // any other failure
#define IDS_LOAD_FAILED 134
#define IDS_MODE_WHOLE 135           // status pane texts of the range modes
#define IDS_MODE_DRAG 136
#define IDS_MODE_FACE 137
#define IDS_SAVE_FAILED 138
#define IDS_APP_TITLE 57344

#define ID_RANGE_FACE 32775
#define ID_RANGE_DRAG 32776
#define ID_RANGE_WHOLE 32778
#define ID_FILE_SAVE_PICTURE_AS 32779
#define ID_VIEW_REFRESH_PICTURE 32780
#define ID_VIEW_FIT_PICTURE 32781
#define ID_SEND_IRTRANP 32782
#define ID_FILE_CLOSE_VIEWER 32771
#define ID_VIEW_ASSOCIATED 32787
#define ID_VIEW_STATUS_PANE 32790
#define ID_HELP_OPERATION 32791
#define ID_FILE_NEW_STD 57600
#define ID_FILE_OPEN_STD 57601
#define ID_FILE_SAVE_STD 57603
#define ID_EDIT_COPY_STD 57634
#define ID_EDIT_CUT_STD 57635
#define ID_EDIT_PASTE_STD 57637
#define ID_EDIT_UNDO_STD 57643
#define ID_NEXT_PANE_STD 57680
#define ID_PREV_PANE_STD 57681
#define ID_VIEW_TOOLBAR_STD 59392

#define VIEWER_HELP_TOPIC 368
#define VIEWER_MODULE_TYPE 25
#define VIEWER_CONTROL_OPTIONS 0x2104
