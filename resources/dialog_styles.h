/* Window, dialog and control styles and the predefined window classes, by
   their documented numeric values, for the dialog templates of dialogs.rc.
   The windres package brings no system headers, so these are ours. Only
   preprocessor definitions: the file is read by cpp before windres. */
#ifndef CARPENTIX_DIALOG_STYLES_H
#define CARPENTIX_DIALOG_STYLES_H

/* Window styles */
#define WS_POPUP        0x80000000
#define WS_CHILD        0x40000000
#define WS_VISIBLE      0x10000000
#define WS_DISABLED     0x08000000
#define WS_CAPTION      0x00C00000
#define WS_BORDER       0x00800000
#define WS_VSCROLL      0x00200000
#define WS_HSCROLL      0x00100000
#define WS_SYSMENU      0x00080000
#define WS_GROUP        0x00020000
#define WS_TABSTOP      0x00010000

/* Extended window styles */
#define WS_EX_APPWINDOW 0x00040000

/* Dialog styles; DS_SHELLFONT asks for the system's dialog font (the
   typeface "MS Shell Dlg" maps to it). */
#define DS_SETFONT      0x0040
#define DS_MODALFRAME   0x0080
#define DS_FIXEDSYS     0x0008
#define DS_CONTROL      0x0400
#define DS_CENTER       0x0800
#define DS_SHELLFONT    (DS_SETFONT | DS_FIXEDSYS)

/* Button styles */
#define BS_PUSHBUTTON      0x0000
#define BS_DEFPUSHBUTTON   0x0001
#define BS_AUTOCHECKBOX    0x0003
#define BS_GROUPBOX        0x0007
#define BS_AUTORADIOBUTTON 0x0009

/* Static styles */
#define SS_LEFT        0x0000
#define SS_CENTER      0x0001
#define SS_RIGHT       0x0002
#define SS_ICON        0x0003
#define SS_WHITERECT   0x0006
#define SS_BITMAP      0x000E
#define SS_ETCHEDHORZ  0x0010
#define SS_NOPREFIX    0x0080
#define SS_SUNKEN      0x1000

/* Edit styles */
#define ES_LEFT        0x0000
#define ES_MULTILINE   0x0004
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_READONLY    0x0800

/* Combo box styles */
#define CBS_DROPDOWNLIST 0x0003

/* Progress bar styles */
#define PBS_SMOOTH 0x01

/* The predefined classes by atom. windres keeps a class given as a number
   as that atom; a class given by name is written as a text (in capitals). */
#define BUTTON_CLASS 0x0080
#define EDIT_CLASS   0x0081
#define STATIC_CLASS 0x0082

/* The control id of items the program never addresses. */
#define IDC_NONE (-1)

#endif
