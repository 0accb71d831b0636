/* Control and dialog ids shared by the resource script and the code that
   drives the dialogs. Plain defines only: the resource compiler reads this
   file too. */
#ifndef RESOURCES_DIALOG_IDS_H
#define RESOURCES_DIALOG_IDS_H

/* Status window shown while a game starts. */
#define IDD_STARTING 2801
#define IDC_STARTING_TEXT 2601

/* Statistics and pause dialog. */
#define IDD_STATS 1700
#define IDC_STATS_HOME_NAME 1004
#define IDC_STATS_HOME_GROUP 1708
#define IDC_STATS_AWAY_NAME 1014
#define IDC_STATS_AWAY_GROUP 1709
#define IDC_STATS_HOME_PLAYER1 1005
#define IDC_STATS_HOME_PLAYER2 1008
#define IDC_STATS_HOME_PLAYER3 1011
#define IDC_STATS_AWAY_PLAYER1 1015
#define IDC_STATS_AWAY_PLAYER2 1018
#define IDC_STATS_AWAY_PLAYER3 1021
/* Columns: home 1..3 then away 1..3 from each base. */
#define IDC_STATS_SHOTS 1123
#define IDC_STATS_GOALS 1131
#define IDC_STATS_SHOT_PERCENT 1139
#define IDC_STATS_PASSES 1147
#define IDC_STATS_COMPLETED 1155
#define IDC_STATS_PASS_PERCENT 1163
#define IDC_STATS_FIRST_HOME 1701
#define IDC_STATS_FIRST_AWAY 1702
#define IDC_STATS_SECOND_HOME 1703
#define IDC_STATS_SECOND_AWAY 1704
#define IDC_STATS_FINAL_HOME 1705
#define IDC_STATS_FINAL_AWAY 1706
#define IDC_STATS_CLOCK 1710
#define IDC_STATS_CONTINUE 1707
#define IDC_STATS_QUIT 105
#define IDC_STATS_REPLAY 1711

#endif
