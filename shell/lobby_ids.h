/* The lobby's dialogs, controls and strings: defines only, so that the
   resource script can read them too. */
#ifndef SHELL_LOBBY_IDS_H
#define SHELL_LOBBY_IDS_H

#define IDD_CHOOSE_GAME 10000
#define IDC_LOBBY_NEW 10001
#define IDC_LOBBY_JOIN 10002
#define IDC_LOBBY_LEAVE 10003
#define IDC_LOBBY_GAMES 10004
#define IDC_LOBBY_PLAYERS 10005
#define IDC_LOBBY_TEXT 10006
#define IDS_LOBBY_AGAIN 10101
#define IDS_LOBBY_BEGIN 10103

#define IDD_CHOOSE_PROTOCOL 10800
#define IDC_PROTOCOL_LIST 10801

#define IDD_IP_ADDRESS 2800
#define IDC_IP_ADDRESS 2801

#endif
