#pragma once
// The simulated driver service: machines reachable over USB and Bluetooth, a receive queue, and a
// timer thread whose events are queued for the receiving thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace cutterlink_sim {

using Json = nlohmann::ordered_json;

struct Job {
    uint64_t id = 0;
    std::string deviceId;  // the connection that started it
    int repeat = 1;
    int pass = 1;
    int tick = 0;
    int ticks = 4;
    bool paused = false;
    bool failMidway = false;
    uint64_t token = 0;  // the one pending tick that may advance it
};

struct Machine {
    std::string sn;
    std::string productName;
    std::string mainctrl = "S";
    std::string ver;
    std::string fv;
    std::string bleName;
    std::string bleAddr;
    std::string port;
    bool usbPresent = true;
    bool blePresent = false;
    bool usbConnected = false;
    bool bleConnected = false;
    bool paper = false;
    bool connectFails = false;
    bool seekOk = true;
    double seekX = 10.0, seekY = 10.0, seekA = 0.0, seekXr = 300.0, seekYr = 300.0;
    double axisX = 0.0, axisY = 0.0, axisZ = 0.0;
    // x offset, x comp, y offset, y comp, z offset: "$CMV" writes all five, "$CZV" the z offset.
    double offsets[5] = {0, 0, 0, 0, 0};
    std::optional<Job> job;

    std::string usbId() const { return "usb-" + sn; }
    std::string bleId() const { return "ble-" + sn; }
};

enum class Medium { usb, ble };

class Service {
public:
    Service(std::string resourceDir, std::string outputDir);
    ~Service();

    int send(const char* text, void (*onReply)(const char*));
    void receive(void (*onMessage)(const char*));
    int control(const char* text);
    void shutdown();

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        Clock::time_point at;
        uint64_t seq;
        std::function<void()> fn;
        bool operator>(const Timer& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };

    // Everything below runs with _m held.
    void loadScenario(const Json& s);
    void handle(const Json& msg, std::vector<std::string>& replies);
    void reply(std::vector<std::string>& replies, const std::string& requestMid, const std::string& replySubject,
               Json content, const Json* topLevel = nullptr);
    // Queues an event; `mid` empty: the next generated id.
    void emit(const std::string& subject, Json content, const std::string& mid = {});
    void emitRaw(std::optional<std::string> text);
    void after(std::function<void()> fn);  // one tick later (at once unless timed)
    void schedule(int ms, std::function<void()> fn);

    Machine* bySn(const std::string& sn);
    Machine* byConnection(const std::string& deviceId, Medium* medium = nullptr);
    Machine* target(const Json& cmd);
    std::string primaryId(const Machine& m) const;
    Json activeDevice(const Machine& m, Medium medium) const;
    void emitStatus(const Machine& m, const std::string& deviceId, bool startPressed = false, const std::string& mid = {});
    void connect(Machine& m, Medium medium, const std::string& requestMid, const std::string& replySubject,
                 std::vector<std::string>& replies);
    void failConnect(const std::string& requestMid, const std::string& replySubject, std::vector<std::string>& replies,
                     const std::string& why);
    void drop(Machine& m, Medium medium);  // a connection ends
    void startJob(Machine& m, const std::string& deviceId, int repeat);
    void tickJob(const std::string& sn, uint64_t jobId);
    void stepJob(Machine& m);
    void scheduleTick(Machine& m);
    void runIfImmediate(Machine& m);
    std::string nextMid();
    void saveJob(const Json& content);
    void periodicStatus();

    std::string _resourceDir;
    std::string _outputDir;

    std::mutex _m;
    std::condition_variable _queueCv;
    std::condition_variable _timerCv;
    std::deque<std::optional<std::string>> _queue;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> _timers;
    uint64_t _timerSeq = 0;
    bool _stopped = false;
    bool _receiveEnded = false;  // receive_message returned; the service still answers sends
    std::thread _timerThread;

    // scenario
    int _tickMs = 250;  // > 0 timed, 0 immediate, < 0 only by the "advance" control
    int _ticks = 4;
    int _statusIntervalMs = 0;
    bool _replyByCallback = false;
    std::vector<Machine> _machines;
    uint64_t _generation = 0;  // bumps on every scenario load: old timers become no-ops

    // injected failures
    int _failRunSvg = 0;
    int _failMidJob = 0;
    int _failConnect = 0;
    int _failSeekMark = 0;
    int _failFirmware = 0;
    int _failRunCmd = 0;
    int _dropSeekMark = 0;

    uint64_t _mid = 0;
    uint64_t _jobSeq = 0;
    uint64_t _savedJobs = 0;
};

}  // namespace cutterlink_sim
