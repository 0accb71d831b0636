// zxipdhost: a host program of the transport library that uses none of the
// library's headers. It declares the 31 functions and the message record
// itself, loads ipdrive.dll, binds every export by name (and checks that
// ordinal n is the n-th name), and runs a small script while its message
// loop dispatches the library's window messages. Every notice, message and
// result is traced with the time since the start.
//
// Script words (from the command line, ';' between commands):
//   server ADDR | direct ADDR | type T | open | queue CLASS
//   create NAME | advertise | list | join NAME [MASTER [SECONDS]] | joindirect NAME
//   (join lists the server's games, waits SECONDS pumping, then joins)
//   send CLASS TEXT [lossy]      to every player of the roster
//   expect WORD [SECONDS]        pump until a trace line holds WORD ('+' a space)
//   players N [SECONDS]          pump until the roster holds N players
//   edges (the interface's edge cases for the state now) | roster (everybody by PID) | pump SECONDS | sleep SECONDS (no pumping) | waitfile PATH | clock
//   master | start | quit | close
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#pragma pack(push, 2)
// The library's message record: 24-byte head, then the data.
struct Message {
    unsigned long rcvTimeStamp;
    short sendType;
    long PID;
    long CID;
    short classType;
    unsigned long sentTimeStamp;
    long messageSize;
    char buffer[512];
};
#pragma pack(pop)
// With two-byte packing the fields sit at 0, 4, 6, 10, 14, 16 and 20, so the head is 4+2+4+4+2+4+4
// = 24 bytes. Default alignment would move PID from 6 to 8 and shift what follows, and the record
// would no longer match the library's.
static_assert(sizeof(Message) == 24 + 512, "the 24-byte head");

typedef void* Handle;
// bindAll fills this struct as if it were an array of 31 pointers, so member i must be the
// function that kNames[i] names. The size assertion below notices a member too many or too few,
// but not two that changed places.
struct Api {
    short(WINAPI* advertiseGame)(Handle);
    short(WINAPI* amIMaster)(Handle);
    short(WINAPI* closeGS)(Handle);
    short(WINAPI* deAdvertiseGame)(Handle);
    void(WINAPI* deleteCSession)(Handle);
    void(WINAPI* deleteGameList)(Handle);
    short(WINAPI* deleteQueue)(Handle, short);
    short(WINAPI* flushMsg)(Handle, short);
    short(WINAPI* flushQueue)(Handle, short);
    long(WINAPI* getLocalPID)(Handle);
    short(WINAPI* getMsg)(Handle, Message*, short, long*);
    unsigned long(WINAPI* getNetTickCount)(Handle);
    short(WINAPI* getNumMsg)(Handle, short);
    long(WINAPI* getPID)(Handle);
    short(WINAPI* getPlayer)(Handle, Handle*, short, const long*);
    short(WINAPI* getPlayerName)(Handle, char*, long);
    short(WINAPI* listGames)(Handle, Handle*);
    Handle(WINAPI* newCSession)();
    short(WINAPI* newConnection)(Handle, Handle*, long, long);
    short(WINAPI* newGame)(Handle, void*, void*, Handle, const char*, Message*);
    short(WINAPI* newQueue)(Handle, short, long, void*, Handle*);
    Handle(WINAPI* nextPlayer)(Handle);
    short(WINAPI* openGS)(Handle, HINSTANCE);
    short(WINAPI* peekMsg)(Handle, Message*, short, long*);
    short(WINAPI* primeNet)(Handle);
    short(WINAPI* quitGame)(Handle);
    short(WINAPI* sendMsg)(Handle, Message*, short);
    short(WINAPI* setGameType)(Handle, const char*);
    short(WINAPI* setInternetParam)(Handle, const char*, const char*, short);
    short(WINAPI* simpleSendMsg)(Handle, Message*, short, short);
    short(WINAPI* startGame)(Handle);
};
// Index i must hold the export with ordinal i + 1: kNames[10] is wgetMsg, so bindAll expects it at
// ordinal 11 and stores it in the eleventh member of Api.
const char* const kNames[31] = {
    "wadvertiseGame", "wamIMaster", "wcloseGS", "wdeAdvertiseGame", "wdeleteCSession", "wdeleteGameList",
    "wdeleteQueue", "wflushMsg", "wflushQueue", "wgetLocalPID", "wgetMsg", "wgetNetTickCount", "wgetNumMsg",
    "wgetPID", "wgetPlayer", "wgetPlayerName", "wlistGames", "wnewCSession", "wnewConnection", "wnewGame",
    "wnewQueue", "wnextPlayer", "wopenGS", "wpeekMsg", "wprimeNet", "wquitGame", "wsendMsg", "wsetGameType",
    "wsetInternetParam", "wsimpleSendMsg", "wstartGame",
};
static_assert(sizeof(Api) == 31 * sizeof(void*), "one slot per export, in ordinal order");

Api api;
Handle session = nullptr;
DWORD started = 0;
std::vector<std::string> lines;   // every trace line, for expect
std::vector<bool> used;           // lines an expect has taken
// The classes that queue commands have opened. pumpOnce drains each of them, so a class missing
// here would pile up unread in the library.
std::vector<short> classes;

// The stored copy has no time stamp, so expect matches the bare text. Text beyond 599 characters
// is cut, both on the output and in what expect can find. The flush puts each line out at once, so
// the output stays complete up to the last trace if the process hangs or dies.
void trace(const char* fmt, ...)
{
    char text[600];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    std::printf("%6lu %s\n", static_cast<unsigned long>(GetTickCount() - started), text);
    std::fflush(stdout);
    lines.push_back(text);
}

const char* noticeName(short type)
{
    switch (type) {
    case -3: return "dropPlayer";
    case -19: return "connectionEstablished";
    case -20: return "connectionFailed";
    case -21: return "connectionClosed";
    case -22: return "HLAddPlayer";
    case -24: return "joinedGame";
    case -25: return "joinFailed";
    case -26: return "connectionStale";
    case -27: return "gameLost";
    default: return "notice";
    }
}

bool bindAll(HMODULE lib)
{
    FARPROC* slots = reinterpret_cast<FARPROC*>(&api);
    for (int i = 0; i < 31; ++i) {
        slots[i] = GetProcAddress(lib, kNames[i]);
        // MAKEINTRESOURCEA makes GetProcAddress look up a number instead of a name. Ordinals start
        // at 1, hence i + 1. Both lookups must give the same address, or the export table is not
        // in name order.
        FARPROC byOrdinal = GetProcAddress(lib, MAKEINTRESOURCEA(i + 1));
        if (slots[i] == nullptr || slots[i] != byOrdinal) {
            trace("export %s is not ordinal %d", kNames[i], i + 1);
            return false;
        }
    }
    trace("bound 31 exports by name, ordinals 1 to 31 in name order");
    return true;
}

// The message loop's share and the library's pump; what arrived is traced.
void pumpOnce()
{
    MSG msg;
    // A null window takes the messages of every window of this thread, which is how the library's
    // own window gets its messages dispatched without the host knowing its handle.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    const short r = api.primeNet(session);
    if (r != 0) trace("wprimeNet = %d", r);
    Message m;
    long room = sizeof(m.buffer);
    while (api.getNumMsg(session, 1) > 0) {
        // The length is passed by pointer and the call may write to it, so the full room is given
        // afresh for each message.
        room = sizeof(m.buffer);
        // Leaves the loop on failure: if the message stayed in its queue, the count would stay
        // above zero and the loop would spin for ever.
        if (api.getMsg(session, &m, 1, &room) != 0) break;
        long pid = 0;
        if (m.messageSize >= 4) std::memcpy(&pid, m.buffer, 4);
        if (m.messageSize >= 4 && (m.classType == -3 || m.classType == -22))
            trace("notice %d %s pid %ld", m.classType, noticeName(m.classType), pid);
        else
            trace("notice %d %s", m.classType, noticeName(m.classType));
    }
    for (short c : classes) {
        while (api.getNumMsg(session, c) > 0) {
            // One byte less than the buffer, so that the terminating zero below has a place after
            // 511 bytes of data.
            room = sizeof(m.buffer) - 1;
            if (api.getMsg(session, &m, c, &room) != 0) break;
            // The text arrives without a terminator, as send does not count one. The index is
            // capped at 511, the buffer's last byte, should the reported size be larger.
            m.buffer[m.messageSize < 511 ? m.messageSize : 511] = 0;
            trace("recv class %d from pid %ld over %s: %s", c, m.PID, m.sendType ? "stream" : "datagram",
                  m.buffer);
        }
    }
}

void pumpFor(DWORD ms)
{
    // The deadline is compared through a signed difference, which stays right when GetTickCount
    // wraps to 0: with the deadline at 5 and the clock at 0xFFFFFFFB the difference is still 10
    // ms.
    const DWORD until = GetTickCount() + ms;
    while (static_cast<long>(until - GetTickCount()) > 0) {
        pumpOnce();
        Sleep(5);
    }
}

int rosterSize()
{
    int n = 0;
    for (long index = 0;; ++index) {
        Handle p = nullptr;
        if (api.getPlayer(session, &p, 3, &index) != 0) break;
        ++n;
    }
    return n;
}

// Runs one command. w must hold at least the command word; main skips empty commands for that
// reason. A false result ends the script with status 1.
bool run(const std::vector<std::string>& w)
{
    const std::string& cmd = w[0];
    // A missing word reads as an empty string, so optional arguments need no test of their own.
    // The result is a temporary, so its c_str() is good just for the full expression it is used
    // in.
    auto arg = [&](size_t i) { return i < w.size() ? w[i] : std::string(); };
    // Converts a word in seconds to milliseconds, fractions included: "0.5" gives 500, and a
    // missing word with a fallback of 20 gives 20000. A word that is no number counts as 0.
    auto seconds = [&](size_t i, double fallback) {
        return static_cast<DWORD>(1000 * (i < w.size() ? std::atof(w[i].c_str()) : fallback));
    };
    if (cmd == "server" || cmd == "direct") {
        // The last argument picks the mode: 0 with the address in the second parameter for a
        // server, 1 with the address in the third for a direct connection.
        const short r = cmd == "server" ? api.setInternetParam(session, arg(1).c_str(), nullptr, 0)
                                        : api.setInternetParam(session, nullptr, arg(1).c_str(), 1);
        trace("wsetInternetParam(%s %s) = %d", cmd.c_str(), arg(1).c_str(), r);
        return r == 0;
    }
    if (cmd == "type") return api.setGameType(session, arg(1).c_str()) == 0;
    if (cmd == "open") {
        const short r = api.openGS(session, GetModuleHandleA(nullptr));
        trace("wopenGS = %d", r);
        return r == 0;
    }
    if (cmd == "queue") {
        const short c = static_cast<short>(std::atoi(arg(1).c_str()));
        const short r = api.newQueue(session, c, 65536, nullptr, nullptr);
        classes.push_back(c);
        return r == 0;
    }
    if (cmd == "create") {
        // The null fourth argument is what makes this a creation; the join commands pass a game
        // entry there.
        const short r = api.newGame(session, nullptr, nullptr, nullptr, arg(1).c_str(), nullptr);
        trace("wnewGame(create %s) = %d, pid %ld, master %d", arg(1).c_str(), r, api.getLocalPID(session),
              api.amIMaster(session));
        return r == 0;
    }
    if (cmd == "advertise") {
        const short r = api.advertiseGame(session);
        trace("wadvertiseGame = %d", r);
        return r == 0;
    }
    // Both commands ask for the list and trace it. For join, the first word is the own player name
    // and the second the master whose game is wanted; without it the first game listed is taken.
    // SECONDS can therefore be given only after a MASTER.
    if (cmd == "list" || cmd == "join") {
        Handle list = nullptr;
        short r = api.listGames(session, &list);
        trace("wlistGames = %d", r);
        Handle chosen = nullptr;
        for (Handle p = list; p; p = api.nextPlayer(p)) {
            char name[32];
            api.getPlayerName(p, name, sizeof(name));
            trace("game of %s (pid %ld)", name, api.getPID(p));
            if (chosen == nullptr && (arg(2).empty() || arg(2) == name)) chosen = p;
        }
        if (cmd == "join") {
            // The wait comes after the choice, so the game joined is the one seen in the list
            // before it, even if that game has changed or gone meanwhile.
            if (!arg(3).empty()) pumpFor(seconds(3, 0));
            if (chosen == nullptr) {
                trace("no game to join");
                api.deleteGameList(list);
                return false;
            }
            r = api.newGame(session, nullptr, nullptr, chosen, arg(1).c_str(), nullptr);
            trace("wnewGame(join %s) = %d, pid %ld, net ticks %lu", arg(1).c_str(), r, api.getLocalPID(session),
                  api.getNetTickCount(session));
        }
        // chosen points into the list, so the list is freed only after newGame has used it. The
        // path without a game frees it as well.
        api.deleteGameList(list);
        // For list this is the result of listGames, for join that of newGame, which has replaced
        // it in r.
        return r == 0;
    }
    if (cmd == "joindirect") {
        // What matters is that the handle is not null: null would create a game, as the create
        // command does.
        Handle any = reinterpret_cast<Handle>(1); // not read in direct mode
        const short r = api.newGame(session, nullptr, nullptr, any, arg(1).c_str(), nullptr);
        trace("wnewGame(join %s) = %d, pid %ld, net ticks %lu", arg(1).c_str(), r, api.getLocalPID(session),
              api.getNetTickCount(session));
        return r == 0;
    }
    if (cmd == "send") {
        Message m;
        std::memset(&m, 0, sizeof(m));
        m.classType = static_cast<short>(std::atoi(arg(1).c_str()));
        const std::string text = arg(2);
        m.messageSize = static_cast<long>(text.size());
        std::memcpy(m.buffer, text.data(), text.size());
        const short lossless = arg(3) == "lossy" ? 0 : 1;
        for (long index = 0;; ++index) {
            Handle p = nullptr;
            if (api.getPlayer(session, &p, 3, &index) != 0) break;
            // The call takes the player's handle, not the session. A failed send is traced with
            // its result, but the command still succeeds and goes on to the next player.
            const short r = api.simpleSendMsg(p, &m, 0, lossless);
            trace("send class %d to pid %ld over %s = %d", m.classType, api.getPID(p),
                  lossless ? "stream" : "datagram", r);
        }
        return true;
    }
    if (cmd == "expect") {
        // main splits words at blanks, so a wanted text with spaces has to be written with '+':
        // recv+class+2 finds "recv class 2 from pid ...".
        std::string wanted = arg(1); // '+' stands for a space
        for (char& c : wanted)
            if (c == '+') c = ' ';
        const DWORD until = GetTickCount() + seconds(2, 20);
        // Lines are searched before pumping, so a line traced by an earlier command satisfies the
        // wait at once. SECONDS must be above zero for the search to happen at all.
        while (static_cast<long>(until - GetTickCount()) > 0) {
            // Each line answers one expect, in whatever order lines came.
            used.resize(lines.size(), false);
            for (size_t i = 0; i < lines.size(); ++i) {
                if (!used[i] && lines[i].find(wanted) != std::string::npos) {
                    // A line is spent once matched, so two expects for the same word need two such
                    // lines.
                    used[i] = true;
                    return true;
                }
            }
            pumpOnce();
            Sleep(5);
        }
        trace("expected \"%s\" did not come", wanted.c_str());
        return false;
    }
    if (cmd == "players") {
        const int want = std::atoi(arg(1).c_str());
        const DWORD until = GetTickCount() + seconds(2, 20);
        // The roster is looked at before the clock, so a count already reached returns at once,
        // even with SECONDS at 0.
        while (rosterSize() != want && static_cast<long>(until - GetTickCount()) > 0) {
            pumpOnce();
            Sleep(5);
        }
        trace("roster of %d player(s)", rosterSize());
        return rosterSize() == want;
    }
    if (cmd == "pump") {
        pumpFor(seconds(1, 1));
        return true;
    }
    if (cmd == "roster") {
        // Everybody of the game, the local player included, by PID.
        std::vector<std::pair<long, std::string>> all;
        auto add = [&all](Handle p) {
            char name[32];
            if (api.getPlayerName(p, name, sizeof(name)) != 0) name[0] = 0;
            all.push_back({api.getPID(p), name});
        };
        Handle p = nullptr;
        long zero = 0;
        if (api.getPlayer(session, &p, 4, &zero) == 0) add(p);
        for (long index = 0; api.getPlayer(session, &p, 3, &index) == 0; ++index) add(p);
        // Sorting by PID makes the line independent of roster order and of which player is local,
        // so hosts of one game that agree print the same text, such as "everyone 0:ann 1:bob".
        std::sort(all.begin(), all.end());
        std::string text = "everyone";
        for (const auto& e : all) text += " " + std::to_string(e.first) + ":" + e.second;
        trace("%s", text.c_str());
        return true;
    }
    if (cmd == "edges") {
        // The interface's edge cases that hold in the session's state now.
        bool ok = true;
        // Records a mismatch without stopping, so one run reports every edge; ok stays false after
        // the first wrong value.
        auto check = [&ok](const char* what, long got, long want) {
            trace("edge %s: %ld %s", what, got, got == want ? "ok" : "WRONG");
            ok = ok && got == want;
        };
        check("wgetPID(NULL)", api.getPID(nullptr), -40);
        check("wgetNumMsg of a class without a queue", api.getNumMsg(session, 99), -44);
        // Starts out non-null, so the check that follows a failed getPlayer shows that the library
        // itself cleared the handle.
        Handle p = reinterpret_cast<Handle>(1);
        long zero = 0;
        // -37 is the answer without a game, and it selects which set of edges applies.
        if (api.getLocalPID(session) == -37) {
            check("wgetPlayer without a game", api.getPlayer(session, &p, 4, &zero), -37);
            check("  and the player", p == nullptr ? 0 : 1, 0);
        } else {
            check("wgetPlayer toDo 2", api.getPlayer(session, &p, 2, &zero), -40);
            check("  and the player", p == nullptr ? 0 : 1, 0);
            Message m;
            std::memset(&m, 0, sizeof(m));
            // The zeroed record has class 0, which must be refused with -39 for each remote
            // player.
            for (long index = 0; api.getPlayer(session, &p, 3, &index) == 0; ++index)
                check("wsimpleSendMsg of class 0", api.simpleSendMsg(p, &m, 0, 1), -39);
            if (api.getPlayer(session, &p, 4, &zero) == 0)
                check("wsimpleSendMsg to the local player", api.simpleSendMsg(p, &m, 0, 1), -41);
        }
        // A second session takes the bad parameters, so the script's own session keeps its
        // settings.
        Handle other = api.newCSession();
        check("wsetInternetParam direct without an address", api.setInternetParam(other, "", "", 1), -204);
        api.deleteCSession(other);
        // There is no result to compare; the call with null merely has to return.
        api.deleteCSession(nullptr);
        return ok;
    }
    if (cmd == "sleep") {
        Sleep(seconds(1, 1));
        return true;
    }
    if (cmd == "waitfile") {
        // Gives up after two minutes. Between looks the host pumps for 50 ms, so its connections
        // are still served while it waits for another process to write the file.
        const DWORD until = GetTickCount() + 120000;
        while (GetFileAttributesA(arg(1).c_str()) == INVALID_FILE_ATTRIBUTES &&
               static_cast<long>(until - GetTickCount()) > 0)
            pumpFor(50);
        return GetFileAttributesA(arg(1).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    if (cmd == "clock") {
        // GetTickCount is common to the whole machine, so clock lines of two hosts on it can be
        // compared to see how far their net ticks differ.
        trace("net ticks %lu at ms %lu", api.getNetTickCount(session), static_cast<unsigned long>(GetTickCount()));
        return true;
    }
    if (cmd == "start") {
        // The result does not affect the script, as with quit and close. A script that depends on
        // it can follow with expect wstartGame+=+0.
        trace("wstartGame = %d", api.startGame(session));
        return true;
    }
    if (cmd == "master") {
        trace("pid %ld, master %d", api.getLocalPID(session), api.amIMaster(session));
        return true;
    }
    if (cmd == "quit") {
        trace("wquitGame = %d", api.quitGame(session));
        return true;
    }
    if (cmd == "close") {
        trace("wcloseGS = %d", api.closeGS(session));
        return true;
    }
    trace("unknown command %s", cmd.c_str());
    return false;
}

} // namespace

// Returns 0 when the script ran through, 1 when a command failed and 2 when the library could not
// be loaded, bound or given a session.
int main(int argc, char** argv)
{
    started = GetTickCount();
    const char* dll = "ipdrive.dll";
    std::string script;
    for (int i = 1; i < argc; ++i) {
        // Arguments are joined with blanks, so it makes no difference whether the script is quoted
        // as one argument or not. --dll as the last argument has no value and becomes a script
        // word.
        if (std::strcmp(argv[i], "--dll") == 0 && i + 1 < argc) dll = argv[++i];
        else script += std::string(argv[i]) + " ";
    }
    HMODULE lib = LoadLibraryA(dll);
    if (lib == nullptr) {
        trace("cannot load %s", dll);
        return 2;
    }
    if (!bindAll(lib)) return 2;
    session = api.newCSession();
    if (session == nullptr) return 2;
    std::vector<std::vector<std::string>> commands(1);
    std::string word;
    // The added blank ends the last word. Line ends separate words just as blanks do; only ';'
    // ends a command.
    for (char c : script + " ") {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ';') {
            if (!word.empty()) commands.back().push_back(word);
            word.clear();
            // No new command is opened while the current one is empty, so ";;" adds nothing.
            // "open; queue 2;" gives {open}, {queue, 2} and an empty last entry, which the loop
            // below skips.
            if (c == ';' && !commands.back().empty()) commands.emplace_back();
        } else {
            word += c;
        }
    }
    int status = 0;
    for (const auto& w : commands) {
        if (w.empty()) continue;
        if (!run(w)) {
            trace("script failed at %s", w[0].c_str());
            status = 1;
            break;
        }
    }
    // Also reached after a failed command. The session must be gone before FreeLibrary, because
    // the pointers in api lead into the library's code.
    api.closeGS(session);
    api.deleteCSession(session);
    FreeLibrary(lib);
    trace(status == 0 ? "script done" : "script failed");
    return status;
}
