// Resource identifiers of the parts library's own resources (VEMOPartsArt.rc).
#pragma once

// Kind pictures, 16 pixels: drawn by CPIMDC and shown in the lists.
#define IDB_PARTS_DOCUMENT 718     // documents (kinds 0x600, 0xF00 in DrawItemBitmap)
#define IDB_PARTS_ADDRESS 721      // kind 0x400
#define IDB_PARTS_FILEBOX 723      // kind 0xF00
#define IDB_PARTS_MEMO 725         // kind 0x500
#define IDB_PARTS_SCHEDULE 727     // kind 0x200
#define IDB_PARTS_ACTION 729       // kind 0x300
#define IDB_PARTS_PLAN 731         // kind 0x100
// The same kinds at 32 pixels.
#define IDB_PARTS_ADDRESS32 701
#define IDB_PARTS_MEMO32 702
#define IDB_PARTS_SCHEDULE32 703
#define IDB_PARTS_ACTION32 704
#define IDB_PARTS_PLAN32 705
// The report list's check boxes and its default icon-column picture (mask RGB(0,128,128)).
#define IDB_PARTS_CHECKED 829       // state image 0: drawn for a row whose check word is 1
#define IDB_PARTS_UNCHECKED 831     // state image 1: any other check word
#define IDB_PARTS_ICONCOLUMN 833
// The calendar's buttons, up and down (CPIMSingleCal), and its clear button disabled.
#define IDB_PARTS_CAL_CLEAR 709
#define IDB_PARTS_CAL_CLEAR_DOWN 711
#define IDB_PARTS_CAL_NEXT 713
#define IDB_PARTS_CAL_NEXT_DOWN 715
#define IDB_PARTS_CAL_PREV 716
#define IDB_PARTS_CAL_PREV_DOWN 717
#define IDB_PARTS_CAL_CLEAR_OFF 835
// The drop cursor of links.
#define IDC_PARTS_LINK 894
// The time bar's cursors over its hour scale and while the scale is dragged.
#define IDC_PARTS_TIMEBAR_SCALE 712
#define IDC_PARTS_TIMEBAR_DRAG 714

// Message-box texts of the data-access errors.
#define IDS_PARTS_TOO_MANY 722
#define IDS_PARTS_NO_PASSWORD 749
#define IDS_PARTS_DISK_FULL 756
#define IDS_PARTS_UNEXPECTED 759
#define IDS_PARTS_FILE_IN_USE 763
#define IDS_PARTS_FILE_BROKEN 765
#define IDS_PARTS_FILE_VERSION 770
#define IDS_PARTS_NO_DATA 771
#define IDS_PARTS_NO_DATABASE 782
#define IDS_PARTS_READ_ONLY 881
#define IDS_PARTS_UPDATED_ELSEWHERE 891

// The anniversary dialog's template and texts.
#define IDD_PARTS_MEMORIAL 707
#define IDS_PARTS_NO_DATE 808
#define IDS_PARTS_NO_NAME 846
#define IDS_PARTS_BAD_DATE 847
#define IDS_PARTS_UNSAVED_NEW 850
#define IDS_PARTS_UNSAVED_CHANGE 851

// The data-organize dialogs' templates and texts.
#define IDD_PARTS_DATAORDER 706
#define IDD_PARTS_DATAORDER_RESULT 719
#define IDS_PARTS_DELETE_THIS 852
#define IDS_PARTS_DELETE_ALL 885
