/*
 * Logs one message and answers 0, meaning no network game.
 */
#include "shell/net_links.h"

#include "engine/log.h"

uint16_t RunLobbyDialog(void*, void*)
{
    LogMessage("Network games are not built yet\n");
    return 0;
}
