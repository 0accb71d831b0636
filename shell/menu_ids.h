/* Ids of the main window's accelerators and of the dialogs it opens before
   a game: controls (1500), name entry (1600) and registration (2000). Plain
   defines only, so that a resource script can read them too. */
#ifndef SHELL_MENU_IDS_H
#define SHELL_MENU_IDS_H

#define IDA_MAIN 100
#define IDM_SINGLE_GAME 101
#define IDM_NETWORK_GAME 102
#define IDM_NO_ACTION 103
#define IDM_CONTROLS 104
#define IDM_QUIT 105
#define IDM_NO_ACTION_Z 1001

#define IDD_CONTROLS 1500
#define IDC_JOYSTICK 1501
#define IDC_MOUSE 1502
#define IDC_KEYBOARD 1503
#define IDC_MOVEMENT_FIRST 1505 /* hidden edits 1505 to 1514, unused */
#define IDC_MOVEMENT_LAST 1514
#define IDC_DEBUG_LEVEL 2802

#define IDD_NAME 1600
#define IDC_NAME 1601

#define IDD_REGISTER 2000
#define IDC_NEW_PLAYER 1204
#define IDC_PLAYER_LIST 10005

#endif
