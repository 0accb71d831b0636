// HandleSetupMessage: the set-up types (51-58 and 100) as they arrive during
// the lobby and the set-up dialogs, each checked against its exact length
// before a field is read; and the set-up pump.
#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "match/session.h"
#include "shell/dialog_seams.h"
#include "shell/directplay.h"
#include "shell/net_delay.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/voice.h"

namespace {

// DirectPlay: the roster is read from the session once, when the first
// start or record message arrives.
void ListRosterOnce()
{
    if (UdpInUse() || RosterListed) return;
    EnumNetPlayers(LobbySessionId);
    RosterListed = 1;
}

// DirectPlay has no resends: dialog messages that arrive while no dialog
// owns the network wait here for the next pump that has one.
struct PendingDialog {
    uint8_t bytes[sizeof(DialogMessage)];
    uint32_t sender;
};
PendingDialog Pending[PENDING_DIALOG_MESSAGES];
uint32_t PendingCount = 0;

void HandleDialog(void* dialog, const uint8_t* bytes, uint32_t length, uint32_t sender)
{
    DialogMessage d;
    if (!ReadDialogMessage(bytes, length, &d)) return;
    LogLevelMessage(16, "DialogMessage\n");
    if (!dialog) {
        // Nothing can replay it now (the delay measurement owns the
        // network). Under UDP it is left unacknowledged, so its resend
        // reaches the dialog; under DirectPlay it waits.
        if (UdpInUse()) {
            LogLevelMessage(4, "DialogMessage without a dialog left for its resend\n");
        } else if (PendingCount < PENDING_DIALOG_MESSAGES) {
            std::memcpy(Pending[PendingCount].bytes, bytes, sizeof(DialogMessage));
            Pending[PendingCount].sender = sender;
            PendingCount += 1;
        } else {
            LogMessage("DialogMessage without a dialog dropped: %d already wait\n", PENDING_DIALOG_MESSAGES);
        }
        return;
    }
    SendResendMessage(sender, d.seq);
    if (UdpInUse() && CheckDuplicate(&DialogTable, sender, d.seq)) {
        SetupFiltered += 1;
        return;
    }
    LogLevelMessage(4, "New DialogMessage\n");
    const DialogCalls& calls = SetupDialogCalls;
    uintptr_t control = reinterpret_cast<uintptr_t>(calls.item(dialog, d.controlId));
    switch (d.action) {
    case DLG_WM_USER:
        // The peer's lParam was its own control's handle; ours stands in.
        LogLevelMessage(512, "WM_USER\n");
        calls.send(dialog, DLG_WM_USER, d.wParam, control);
        break;
    case DLG_WM_USER + 1: {
        LogLevelMessage(512, "WM_USER+1\n");
        uintptr_t items = calls.sendItem(dialog, d.controlId, DLG_CB_GETCOUNT, 0, 0);
        if (d.wParam >= items || items == uintptr_t(-1)) {
            LogMessage("DialogMessage item %u beyond the %u of control %u\n", unsigned(d.wParam), unsigned(items),
                       unsigned(d.controlId));
            break;
        }
        calls.sendItem(dialog, d.controlId, DLG_CB_SETCURSEL, d.wParam, 0);
        calls.post(dialog, DLG_WM_USER, d.controlId | (uint32_t(DLG_CBN_SELCHANGE) << 16), control);
        break;
    }
    case DLG_WM_USER + 2:
        LogLevelMessage(512, "WM_USER+2\n");
        calls.sendItem(dialog, d.controlId, DLG_BM_SETCHECK, d.wParam, d.lParam);
        calls.post(dialog, DLG_WM_USER, d.controlId, control);
        break;
    case DLG_WM_USER + 3:
        LogLevelMessage(512, "WM_USER+3\n");
        calls.sendItem(dialog, d.controlId, DLG_WM_SETTEXT, 0, reinterpret_cast<uintptr_t>(d.text));
        break;
    default:
        // No dialog sends any other action; a window message chosen by a
        // peer is not passed on.
        LogLevelMessage(512, "OTHER\n");
        break;
    }
}

// Types 53 and 54: the relay, then the record part into its slot.
void HandleRecord(const uint8_t* bytes, uint32_t length, uint32_t sender)
{
    bool ai = bytes[0] == NET_REMOTE_PLAYER_AI;
    RemotePlayerAIMessage aiMessage;
    RemotePlayerNoAIMessage noAi;
    uint8_t* message;
    if (ai) {
        if (!ReadRemotePlayerAIMessage(bytes, length, &aiMessage)) return;
        message = reinterpret_cast<uint8_t*>(&aiMessage);
    } else {
        if (!ReadRemotePlayerNoAIMessage(bytes, length, &noAi)) return;
        message = reinterpret_cast<uint8_t*>(&noAi);
    }
    uint8_t& relayed = ai ? aiMessage.relayed : noAi.relayed;
    uint32_t& playerNumber = ai ? aiMessage.playerNumber : noAi.playerNumber;
    PlayerRecord profile;  // the message's part laid over a profile
    if (!ai) {
        std::memset(&profile, 0, sizeof profile);
        std::memcpy(&profile, noAi.record, NET_RECORD_NO_AI_BYTES);
        profile.displayName[NET_NAME_BYTES - 1] = 0;
        profile.fileName[NET_NAME_BYTES - 1] = 0;
        LogLevelMessage(4, "Remote player No AI Message %x %s %s\n", unsigned(playerNumber), profile.displayName,
                        profile.fileName);
    } else {
        LogLevelMessage(4, "Remote player AI Message %x\n", unsigned(playerNumber));
    }
    SendResendMessage(sender, NetMessageSeq(message));
    // The file name later names a file in the remote players' folder.
    if (!ai && !IsBareFileName(profile.fileName)) {
        LogMessage("Remote player file name refused\n");
        return;
    }

    if (UdpInUse()) {
        if (relayed == 0) {
            LogLevelMessage(512, "NoForward\n");
            playerNumber = sender;
        } else if (relayed == 1) {
            // Only the host relays, so only what comes from the address we
            // joined is a relay; a host takes none, and a relay never names
            // the local player (address 0).
            if (Hosting || sender != JoinedAddress || JoinedAddress == 0 || playerNumber == 0) {
                LogMessage("Relayed record from %x refused\n", unsigned(sender));
                return;
            }
            if (AddNetworkPlayer(playerNumber)) {
                LogLevelMessage(512, "Forward Added\n");
                SendRemotePlayerMessage(&LocalPlayerRecord, LocalPlayerNumber);
            }
        } else {
            LogMessage("Record message with relayed flag %d refused\n", relayed);
            return;
        }
    }
    // The host forwards what its joiners send, each copy (a joiner sends its
    // records again when it meets a newcomer, and the relay is how the
    // newcomer learns of it); a machine outside the roster is no joiner.
    if (UdpInUse() && Hosting && relayed == 0 && NetAddressInRoster(playerNumber)) {
        LogLevelMessage(512, "Forward\n");
        relayed = 1;
        SendForwardMessage(playerNumber, message, length);
    }
    ListRosterOnce();

    uint16_t bit = ai ? RECORD_AI_ARRIVED : RECORD_NO_AI_ARRIVED;
    NetPlayer* slot = nullptr;
    for (NetPlayer& s : NetPlayers) {
        if (s.kind != NET_SLOT_FREE && s.playerNumber == playerNumber && (s.recordFlags & bit) == 0) {
            slot = &s;
            break;
        }
    }
    if (!slot) return;
    LogLevelMessage(512, "Found Player\n");
    if (!slot->record) {
        slot->record = static_cast<PlayerRecord*>(calloc(1, sizeof(PlayerRecord)));
        if (!slot->record) {
            LogMessage("No memory for a remote player record\n");
            return;
        }
    }
    if (ai) {
        std::memcpy(reinterpret_cast<uint8_t*>(slot->record) + NET_RECORD_NO_AI_BYTES, aiMessage.record,
                    NET_RECORD_AI_BYTES);
    } else {
        profile.playerKind = PLAYER_REMOTE_HUMAN;
        profile.description = nullptr;
        profile.descLength = 0;
        std::memcpy(slot->name, profile.displayName, NET_NAME_BYTES);
        std::memcpy(slot->fileName, profile.fileName, NET_NAME_BYTES);
        std::memcpy(slot->record, &profile, NET_RECORD_NO_AI_BYTES);
    }
    slot->recordFlags |= bit;
}

void HandleDelay(const uint8_t* bytes, uint32_t length, uint32_t sender)
{
    DelayMessage d;
    if (!ReadDelayMessage(bytes, length, &d)) return;
    SendResendMessage(sender, d.seq);
    if (d.type == NET_DELAY) {
        LogLevelMessage(16, "NetworkDelayMessage\n");
        if (UdpInUse()) {
            d.player = sender;
            if (CheckDuplicate(&ProbeTable, sender, d.seq)) {
                SetupFiltered += 1;
                return;
            }
        }
        LogLevelMessage(4, "New NetworkDelayMessage\n");
        SendNetworkDelayReceivedMessage(d.clock, d.player);
        return;
    }
    LogLevelMessage(16, "NetworkDelayReceivedMessage\n");
    if (UdpInUse()) {
        d.player = sender;
        if (CheckDuplicate(&AnswerTable, sender, d.seq)) {
            SetupFiltered += 1;
            return;
        }
    }
    uint32_t roundTrip = MatchClock() - d.clock;
    LogLevelMessage(4, "New NetworkDelayReceivedMessage %d\n", int(roundTrip));
    // The answering peer is the sender under both transports (its own
    // address, or its DirectPlay id); an answer counts once per round and
    // only when it echoes this round's probe.
    NetPlayer* answering = nullptr;
    for (NetPlayer& slot : NetPlayers) {
        if (slot.kind != NET_SLOT_REMOTE) continue;
        if (UdpInUse() ? slot.peer.address == sender : slot.directPlayId == sender) answering = &slot;
    }
    if (!answering) {
        LogMessage("Delay answer from %x, who is not in the roster, dropped\n", unsigned(sender));
        return;
    }
    if (d.clock != DelayProbeClock || answering->delayAnswered) {
        LogLevelMessage(4, "Delay answer of another round dropped\n");
        return;
    }
    answering->delayAnswered = 1;
    DelayAnswers += 1;
    if (DelayRound != 0 && DelayRound != DELAY_UNCOUNTED_ROUND) answering->delaySum += roundTrip;
}

}  // namespace

void HandleSetupMessage(void* dialog, const uint8_t* message, uint32_t length, uint32_t sender)
{
    if (!message || length == 0) {
        LogMessage("Setup message of length 0 dropped\n");
        return;
    }
    uint8_t type = message[0];
    bool known = (type >= NET_START && type <= NET_VOICE) || type == NET_RESEND;
    if (!known) {
        LogLevelMessage(4, "Setup other message %d\n", type);
        return;
    }
    if (!NetMessageLengthValid(message, length)) {
        LogMessage("Setup message %d of length %u dropped\n", type, unsigned(length));
        return;
    }
    switch (type) {
    case NET_START: {
        SendResendMessage(sender, NetMessageSeq(message));
        LogLevelMessage(4, "Start message\n");
        StartReceived = 1;
        ListRosterOnce();
        break;
    }
    case NET_DIALOG: HandleDialog(dialog, message, length, sender); break;
    case NET_REMOTE_PLAYER_AI:
    case NET_REMOTE_PLAYER_NO_AI: HandleRecord(message, length, sender); break;
    case NET_DELAY:
    case NET_DELAY_RECEIVED: HandleDelay(message, length, sender); break;
    case NET_DELAY_START:
        SendResendMessage(sender, NetMessageSeq(message));
        LogLevelMessage(4, "Delay Start message\n");
        DelayStartCount += 1;
        break;
    case NET_VOICE:
        SendResendMessage(sender, NetMessageSeq(message));
        HandleVoiceMessage(sender, message, length);
        break;
    case NET_RESEND: {
        ResendMessage r;
        ReadResendMessage(message, length, &r);
        LogLevelMessage(2, "ResendMessage %d\n", r.acknowledged);
        if (UdpInUse()) ClearSocketResnd(sender, r.acknowledged);
        break;
    }
    }
}

uint32_t PendingDialogMessages() { return PendingCount; }

void ProcessSetupQueue(void* dialog)
{
    LogLevelMessage(64, "ProcessSetupQueue\n");
    if (dialog && PendingCount) {
        uint32_t waiting = PendingCount;
        PendingCount = 0;
        for (uint32_t i = 0; i < waiting; ++i)
            HandleDialog(dialog, Pending[i].bytes, sizeof(DialogMessage), Pending[i].sender);
    }
    if (UdpInUse()) {
        HandleSocketResends();
        return;
    }
    uint32_t count = 0;
    uint32_t result = GetNumNetMessages(LocalDirectPlayId, &count);
    if (result != DP_RESULT_OK) {
        LogMessage("GetNumNetMessages Error in ProcessSetupQueue\n");
        LogMessage("%s\n", DPErrorText(result));
        count = 0;
    }
    static uint8_t buffer[DP_RECEIVE_BYTES];
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t from = 0, to = LocalDirectPlayId, size = sizeof buffer;
        result = DPReceive(&from, &to, DP_RECEIVE_SETUP, buffer, &size);
        if (result == DP_RESULT_DROPPED) continue;
        if (result != DP_RESULT_OK) {
            LogMessage("Receive Error in ProcessSetupQueue\n");
            LogMessage("%s\n", DPErrorText(result));
            break;
        }
        if (from == 0) {
            uint32_t word = 0;
            std::memcpy(&word, buffer, size < 4 ? size : 4);
            LogMessage("systemMessage %d\n", int(word));
            continue;
        }
        HandleSetupMessage(dialog, buffer, size, from);
    }
}
