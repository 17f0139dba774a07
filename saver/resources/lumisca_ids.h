/* Numbers of the saver's resources and controls. Only #defines, so that the resource script
   and the program share them. */
#ifndef LUMISCA_IDS_H
#define LUMISCA_IDS_H

/* Icon group of the window class and the module. */
#define IDI_LUMISCA 100

/* Dialogs. */
#define DLG_CHANGEPASSWORD 2000
#define DLG_GETPASSWORD 2001
#define DLG_INVALIDPASSWORD 2002
#define DLG_SCRNSAVECONFIGURE 2003

/* Strings. */
// The name the Display settings list the saver by, which the system reads from string 1.
#define IDS_DESCRIPTION 1
#define IDS_NO_CD_EXTENSIONS 400
#define IDS_NO_SUITABLE_CD 401
#define IDS_NO_PICTURES 402
#define IDS_PWPROTECTED_KEY 1000
#define IDS_SYSTEM_SAVER_SECTION 1002
#define IDS_PASSWORD_KEY 1003
#define IDS_MISMATCH 1004
#define IDS_CHANGE_PASSWORD_CAPTION 1005
#define IDS_WRONG_OLD 1006
#define IDS_SAVER_SECTION 1007
#define IDS_HELP_MEMORY 1008
#define IDS_HELP_FILE 1009

/* Change Password dialog (2000). */
#define ID_OLD_LABEL 100
#define ID_NEW_LABEL 101
#define ID_RETYPE_LABEL 102
#define ID_OLD_PASSWORD 104
#define ID_NEW_PASSWORD 105
#define ID_RETYPE_PASSWORD 106
#define ID_PASSWORD_HELP 109

/* Password prompt (2001) and notice (2002). */
#define ID_PROMPT_LABEL 103
#define ID_PROMPT_PASSWORD 107
#define ID_PASSWORD_ICON 108

/* Configuration dialog (2003). */
#define ID_SET_PASSWORD 110
#define ID_PW_PROTECTED 111
#define ID_SOUND_BUTTON 112
#define ID_TRANSITIONS 519
#define ID_FALLBACK_PATH 520
#define ID_BROWSE_FALLBACK 521  // the Windows build's folder picker beside Default Disk
#define ID_SLIDE_TIME 522
#define ID_SLIDE_TIME_SPIN 523
#define ID_SMALLEST_BITMAP 524
#define ID_SMALLEST_BITMAP_SPIN 525
#define ID_RANDOM 506
#define ID_DISK_TITLES 504
#define ID_EXCLUDED 510
#define ID_INCLUDED 511
#define ID_VIEW_BOTH 526
#define ID_VIEW_LANDSCAPE 527
#define ID_VIEW_PORTRAIT 528
#define ID_FIT_TO_SCREEN 529
#define ID_SHOW_DESCRIPTION 530
#define ID_SIZE_512 531
#define ID_SIZE_256 532
#define ID_SIZE_128 533
#define ID_BLACK_AND_WHITE 534
#define ID_SHOW_FILE_NAME 2004
#define ID_ERASE_CATALOG 2005
#define ID_INCLUDE 2006
#define ID_EXCLUDE 2007
#define ID_CATEGORIES_BUTTON 1132

/* Sound-track dialog (PREFBOX). */
#define ID_SOUND_NONE 113
#define ID_SOUND_TRACK1 114
#define ID_SOUND_TRACK5 118
#define ID_SOUND_RANDOM 119
#define ID_SOUND_SEQUENTIAL 120

/* Picture-category dialog (OFFICEBOX): cat1..cat10. */
#define ID_CATEGORY_FIRST 1113
#define ID_CATEGORY_LAST 1122

/* More Options (MOREBOX), reached from the settings dialog of a front-end run. */
#define ID_MORE_OPTIONS 3000
#define ID_MORE_SHUFFLE 3001
#define ID_MORE_CLOCK_OFF 3002
#define ID_MORE_CLOCK_TIME 3003
#define ID_MORE_CLOCK_DATE 3004
/* The fill beside a picture and the pictures' motion: groups of three radio buttons, each
   numbered in the order of its option's values. */
#define ID_MORE_FILL_OFF 3100
#define ID_MORE_FILL_BLURRED 3101
#define ID_MORE_FILL_PAIRS 3102
#define ID_MORE_MOTION_OFF 3103
#define ID_MORE_MOTION_GENTLE 3104
#define ID_MORE_MOTION_LIVELY 3105
#define ID_MORE_MONITORS_SAME 3040
/* The caption's template, its label and the fields it may name. */
#define ID_MORE_CAPTION 3010
#define ID_MORE_CAPTION_LABEL 3011
#define ID_MORE_CAPTION_FIELDS 3012

#endif
