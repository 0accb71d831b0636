/*
 * Keeps the table of players in a network game and sends set-up and control messages to them, over
 * UDP sockets or DirectPlay. A slot is filled by the DirectPlay enumeration or by address under
 * UDP, and carries that id or address as its player number. SortNetworkPlayers then replaces these
 * with slot indexes, so a number found before the sort must not be used after it. The senders
 * build a record in a stack buffer and mostly pass it to SendToAllPlayers, which picks the
 * transport; answers to one peer and forwards choose it themselves.
 */
#include "shell/net_roster.h"

#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "shell/game_messages.h"
#include "match/session.h"
#include "shell/directplay.h"
#include "shell/net_delay.h"
#include "shell/net_message.h"
#include "shell/program_links.h"

NetPlayer NetPlayers[NET_PLAYER_SLOTS];
uint16_t NetPlayerCount = 0;
// Set by SortNetworkPlayers from the slot of kind NET_SLOT_LOCAL; it is no roster index before
// that.
uint32_t LocalPlayerNumber = 0;
uint32_t LocalDirectPlayId = 0;
uint16_t Hosting = 0;
uint16_t StartReceived = 0;
uint16_t RosterListed = 0;
uint32_t JoinedAddress = 0;
uint16_t DelayAnswers = 0;
uint16_t DelayRound = 0;
uint16_t DelayStartCount = 0;
uint32_t SetupFiltered = 0;

namespace {

void ClearSlot(NetPlayer* slot)
{
    std::memset(slot, 0, sizeof *slot);
    // Zero is a real player number, both for the local UDP player and for the first sorted slot,
    // so an empty slot holds all ones instead.
    slot->playerNumber = 0xFFFFFFFFu;
}

void CopyName(char* field, const char* name)
{
    // The zero fill and the limit of NET_NAME_BYTES - 1 keep the field terminated, which the
    // strcmp calls in CompareSlots rely on. A null name gives an empty field.
    std::memset(field, 0, NET_NAME_BYTES);
    if (name) std::memcpy(field, name, strnlen(name, NET_NAME_BYTES - 1));
}

// Names first, then file names, byte-wise unsigned.
int CompareSlots(const NetPlayer& a, const NetPlayer& b)
{
    // strcmp takes no account of the locale, so machines with different language settings order
    // the same names alike.
    int c = std::strcmp(a.name, b.name);
    return c != 0 ? c : std::strcmp(a.fileName, b.fileName);
}

// The DirectPlay id to send to for a player number: the slot's id once the
// roster is numbered by index, the number itself before.
uint32_t DirectPlayIdOf(uint32_t playerNumber)
{
    int slot = FindNetPlayer(playerNumber);
    return slot >= 0 && NetPlayers[slot].directPlayId != 0 ? NetPlayers[slot].directPlayId : playerNumber;
}

}  // namespace

// Record pointers are overwritten, not freed; a roster that holds records has to go through
// FreeNetPlayers.
void InitNetPlayers()
{
    LogLevelMessage(128, "InitNetPlayers\n");
    NetPlayerCount = 0;
    for (NetPlayer& slot : NetPlayers) ClearSlot(&slot);
}

void FreeNetPlayers()
{
    // The slots own their records. Freeing comes before the clearing that zeroes the pointers, and
    // an empty slot's null is harmless to free.
    for (NetPlayer& slot : NetPlayers) free(slot.record);
    InitNetPlayers();
}

// Takes the first free slot and returns 1, or 0 when none is left. LocalDirectPlayId must be set
// beforehand, or the own player is entered as remote. The new entry joins those already in the
// table, with no search for an id that is listed.
int EnumPlayersCallback(uint32_t id, const char* friendlyName, const char* formalName, uint32_t, void*)
{
    for (NetPlayer& slot : NetPlayers) {
        if (slot.kind != NET_SLOT_FREE) continue;
        slot.kind = id == LocalDirectPlayId ? NET_SLOT_LOCAL : NET_SLOT_REMOTE;
        slot.playerNumber = id;
        slot.directPlayId = id;
        CopyName(slot.name, friendlyName);
        CopyName(slot.fileName, formalName);
        if (slot.kind == NET_SLOT_LOCAL) slot.recordFlags = RECORD_COMPLETE;
        NetPlayerCount += 1;
        return 1;
    }
    return 0;
}

// Slots filled before an error stay filled; the caller gets the DirectPlay result unchanged.
uint32_t EnumNetPlayers(uint32_t sessionId)
{
    uint32_t result = DPEnumPlayers(sessionId, EnumPlayersCallback, nullptr, DP_ENUM_ROSTER);
    if (result != DP_RESULT_OK) {
        LogMessage("Error in EnumPlayers\n");
        LogMessage("%s\n", DPErrorText(result));
    }
    return result;
}

// Address 0 stands for the local player. Returns 1 when a slot was filled, and also under
// DirectPlay, where nothing is done; 0 means already listed or table full. A remote player's names
// stay empty here.
int AddNetworkPlayer(uint32_t address)
{
    LogLevelMessage(128, "AddNetworkPlayer\n");
    if (!UdpInUse()) return 1;
    for (const NetPlayer& slot : NetPlayers) {
        // Remote players are told apart by address, while the local one matches by kind alone, so
        // a second local entry is refused.
        bool same = address != 0 ? slot.kind == NET_SLOT_REMOTE && slot.peer.address == address
                                 : slot.kind == NET_SLOT_LOCAL;
        if (same) {
            LogLevelMessage(16384, "Already Added\n");
            return 0;
        }
    }
    NetPlayer* free = nullptr;
    for (NetPlayer& slot : NetPlayers) {
        if (slot.kind == NET_SLOT_FREE) {
            free = &slot;
            break;
        }
    }
    if (!free) {
        LogLevelMessage(16384, "No room to add\n");
        return 0;
    }
    ClearSlot(free);
    free->peer = PeerAddress(address);
    if (address != 0) {
        LogLevelMessage(16384, "AddRemote\n");
        free->kind = NET_SLOT_REMOTE;
        free->playerNumber = address;
    } else {
        LogLevelMessage(16384, "AddLocal\n");
        free->kind = NET_SLOT_LOCAL;
        free->playerNumber = 0;
        CopyName(free->name, LocalPlayerRecord.displayName);
        CopyName(free->fileName, LocalPlayerRecord.fileName);
        free->recordFlags = RECORD_COMPLETE;
    }
    NetPlayerCount += 1;
    return 1;
}

// Exchange sort over the occupied slots; free ones stay where they are. Carl, Anna, Bert becomes
// Anna, Carl, Bert, then Anna, Bert, Carl, numbered 0, 1, 2. Machines with the same names in the
// same occupied slots thus agree on the numbers without exchanging them.
void SortNetworkPlayers()
{
    LogLevelMessage(128, "SortNetworkPlayers\n");
    for (int i = 0; i < NET_PLAYER_SLOTS; ++i) {
        for (int j = i + 1; j < NET_PLAYER_SLOTS; ++j) {
            if (NetPlayers[i].kind == NET_SLOT_FREE || NetPlayers[j].kind == NET_SLOT_FREE) continue;
            if (CompareSlots(NetPlayers[i], NetPlayers[j]) > 0) {
                // Whole slots change places, so the record pointer, peer address and DirectPlay id
                // travel with the player and each record keeps one owner.
                NetPlayer held = NetPlayers[i];
                NetPlayers[i] = NetPlayers[j];
                NetPlayers[j] = held;
            }
        }
    }
    for (int i = 0; i < NET_PLAYER_SLOTS; ++i) {
        NetPlayers[i].playerNumber = uint32_t(i);
        if (NetPlayers[i].kind == NET_SLOT_LOCAL) LocalPlayerNumber = uint32_t(i);
    }
}

// Players equal in both names have no defined order in the sort, so machines holding them in
// different slots would number them differently. Reports the first such pair; without one, the
// outputs are left untouched.
int FindEqualNetPlayers(int* first, int* second)
{
    for (int i = 0; i < NET_PLAYER_SLOTS; ++i) {
        for (int j = i + 1; j < NET_PLAYER_SLOTS; ++j) {
            if (NetPlayers[i].kind == NET_SLOT_FREE || NetPlayers[j].kind == NET_SLOT_FREE) continue;
            if (CompareSlots(NetPlayers[i], NetPlayers[j]) == 0) {
                if (first) *first = i;
                if (second) *second = j;
                return 1;
            }
        }
    }
    return 0;
}

int NetAddressInRoster(uint32_t address)
{
    for (const NetPlayer& slot : NetPlayers)
        if (slot.kind == NET_SLOT_REMOTE && slot.peer.address == address) return 1;
    return 0;
}

int FindNetPlayer(uint32_t playerNumber)
{
    // The test for free slots matters after the sort, which numbers those too.
    for (int i = 0; i < NET_PLAYER_SLOTS; ++i)
        if (NetPlayers[i].kind != NET_SLOT_FREE && NetPlayers[i].playerNumber == playerNumber) return i;
    return -1;
}

int IsBareFileName(const char* name)
{
    if (!name || name[0] == 0) return 0;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return 0;
    for (const char* p = name; *p; ++p) {
        // Without the unsigned cast, bytes from 128 up could be negative where char is signed and
        // would be refused as control characters.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || c == '/' || c == '\\' || c == ':') return 0;
    }
    return 1;
}

// Under UDP the result is 1 whatever the single sends return. DirectPlay gets one send to id 0,
// which addresses all players, and the doubling of the twice modes is dropped there.
int SendToAllPlayers(uint8_t* message, uint32_t length, uint32_t mode)
{
    if (UdpInUse()) {
        for (const NetPlayer& slot : NetPlayers)
            if (slot.kind == NET_SLOT_REMOTE) SocketSend(&slot.peer, message, length, mode);
        return 1;
    }
    uint32_t flags = SendModeReliable(mode) ? DP_SEND_GUARANTEED : DP_SEND_TRY_ONCE;
    uint32_t result = DPSend(LocalDirectPlayId, 0, flags, message, length);
    if (result != DP_RESULT_OK) {
        LogMessage("Error seding message from %d\n", int(LocalPlayerNumber));
        LogMessage("%s\n", DPErrorText(result));
        return 0;
    }
    return 1;
}

int SendStartMessaage()
{
    LogLevelMessage(8, "\tSendStartMessaage\n");
    uint8_t m[NET_MESSAGE_LARGEST];
    uint32_t n = BuildSeqMessage(NET_START, m);
    return SendToAllPlayers(m, n, SEND_RELIABLE);
}

// 0 means not sent: no network game, a mirrored command, or a DirectPlay error.
int SendDialogMessage(uint32_t controlId, uint32_t action, uint32_t wParam, uint32_t lParam)
{
    if (!NetworkGame || MirroredCommand) return 0;
    LogLevelMessage(8, "\tSendDialogMessage %d %d %d %d\n", int(controlId), int(action), int(wParam),
                    int(lParam));
    uint8_t m[NET_MESSAGE_LARGEST];
    uint32_t n = BuildDialogMessage(controlId, action, wParam, lParam, nullptr, m);
    return SendToAllPlayers(m, n, SEND_RELIABLE);
}

int SendDialogMessageEx(uint32_t controlId, uint32_t action, uint32_t wParam, uint32_t lParam, const char* text)
{
    if (!NetworkGame || MirroredCommand) return 0;
    LogLevelMessage(8, "\tSendDialogMessageEx %d %d %d %d %s\n", int(controlId), int(action), int(wParam),
                    int(lParam), text ? text : "");
    uint8_t m[NET_MESSAGE_LARGEST];
    uint32_t n = BuildDialogMessage(controlId, action, wParam, lParam, text, m);
    return SendToAllPlayers(m, n, SEND_RELIABLE);
}

int SendRemotePlayerMessage(const PlayerRecord* record, uint32_t playerNumber)
{
    LogLevelMessage(8, "\tSendRemotePlayerMessage %s %s\n", record->displayName, record->fileName);
    uint8_t m[NET_MESSAGE_LARGEST];
    uint32_t n = BuildRemotePlayerNoAIMessage(record, playerNumber, m);
    int sent = SendToAllPlayers(m, n, SEND_RELIABLE);
    n = BuildRemotePlayerAIMessage(record, playerNumber, m);
    // The send stands left of &&, so the second part goes out even when the first failed; the
    // result is 1 only if both succeeded.
    return SendToAllPlayers(m, n, SEND_RELIABLE) && sent;
}

int SendNetworkDelayMessage()
{
    LogLevelMessage(8, "\tSendNetworkDelayMessage\n");
    uint8_t m[NET_MESSAGE_LARGEST];
    DelayProbeClock = MatchClock();
    // Marks are cleared before the probe leaves, so an answer to it cannot be wiped.
    for (NetPlayer& slot : NetPlayers) slot.delayAnswered = 0;
    uint32_t n = BuildDelayMessage(NET_DELAY, DelayProbeClock, LocalPlayerNumber, m);
    return SendToAllPlayers(m, n, SEND_RELIABLE_TWICE);
}

int SendDelayStartMessage()
{
    LogLevelMessage(8, "\tSendDelayStartMessage\n");
    uint8_t m[NET_MESSAGE_LARGEST];
    uint32_t n = BuildSeqMessage(NET_DELAY_START, m);
    return SendToAllPlayers(m, n, SEND_RELIABLE);
}

// Echoes the probe's clock unchanged. The prober is an address under UDP, but a player number or
// DirectPlay id otherwise, which DirectPlayIdOf resolves.
int SendNetworkDelayReceivedMessage(uint32_t clock, uint32_t prober)
{
    LogLevelMessage(8, "\tSendNetworkDelayReceivedMessage\n");
    uint8_t m[NET_MESSAGE_LARGEST];
    uint32_t n = BuildDelayMessage(NET_DELAY_RECEIVED, clock, prober, m);
    if (UdpInUse()) {
        NetAddress peer = PeerAddress(prober);
        return SocketSend(&peer, m, n, SEND_RELIABLE_TWICE);
    }
    uint32_t result = DPSend(LocalDirectPlayId, DirectPlayIdOf(prober), DP_SEND_GUARANTEED, m, n);
    if (result != DP_RESULT_OK) {
        LogMessage("Error seding message from %d\n", int(LocalPlayerNumber));
        LogMessage("%s\n", DPErrorText(result));
        return 0;
    }
    return 1;
}

// Acknowledges the message numbered seq, despite the name. It goes out plain, since an
// acknowledgement that needed one itself would never end.
int SendResendMessage(uint32_t sender, uint16_t seq)
{
    if (!UdpInUse()) return 1;
    LogLevelMessage(2, "\tSendResendMessage %d\n", seq);
    uint8_t m[NET_MESSAGE_LARGEST];
    uint32_t n = BuildResendMessage(seq, m);
    NetAddress peer = PeerAddress(sender);
    return SocketSend(&peer, m, n, SEND_PLAIN);
}

int SendForwardMessage(uint32_t origin, uint8_t* message, uint32_t length)
{
    if (!UdpInUse()) return 1;
    LogLevelMessage(8, "\tSendForwardMessage\n");
    for (const NetPlayer& slot : NetPlayers) {
        // The origin already has the message, so it is left out.
        if (slot.kind != NET_SLOT_REMOTE || slot.peer.address == origin) continue;
        LogLevelMessage(1024, "SendForward to %x\n", unsigned(slot.peer.address));
        SocketSend(&slot.peer, message, length, SEND_RELIABLE);
    }
    return 1;
}
