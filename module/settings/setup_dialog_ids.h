#pragma once
// Resource and control ids of the setup dialog, shared by its template and its code
// (plain defines, so the resource compiler reads them too).

#define VT_SETUP_DIALOG 1

#define VT_IDC_RED_SLIDER 101
#define VT_IDC_GREEN_SLIDER 102
#define VT_IDC_BLUE_SLIDER 103
#define VT_IDC_RED_NAME 104
#define VT_IDC_GREEN_NAME 105
#define VT_IDC_BLUE_NAME 106
#define VT_IDC_RED_VALUE 107
#define VT_IDC_GREEN_VALUE 108
#define VT_IDC_BLUE_VALUE 109
#define VT_IDC_THRESHOLD_GROUP 110
#define VT_IDC_RESET 111
#define VT_IDC_WEB_PAGE_LINE 1000
