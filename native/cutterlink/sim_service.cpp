/*
 * Simulates a service for cutting machines that a host app drives with JSON messages. send()
 * parses a message and handle() acts on in-memory machines under the mutex _m; answers go either
 * to a list that send() hands to the callback after unlocking, or to the queue that receive()
 * empties on its caller's thread. A timer thread runs delayed work, such as job steps and periodic
 * status, under the same mutex, so the helpers here expect _m to be held and do not lock it.
 * control() lets tests change machines, arm failures and step jobs. Jobs are stepped by timer, at
 * once, or by hand, depending on _tickMs.
 */
#include "sim_service.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace cutterlink_sim {

namespace {

// Largest repeat that RunSvg accepts. Together with kMaxTicks it bounds the loop that runs a whole
// job in one call when the tick time is 0.
constexpr int kMaxRepeat = 100;
constexpr int kMaxTicks = 100000;

// The replace handler swaps invalid UTF-8 for a replacement character. The default handler would
// throw, and on the timer thread nothing would catch that.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A content value as text: strings as they are, numbers in their JSON form, anything else "".
std::string text(const Json& obj, const char* key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    if (it == obj.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // A numeric 5 becomes "5", so ids and serial numbers sent as numbers still compare as text.
    if (it->is_number()) return it->dump();
    return {};
}

// A whole text as one decimal number, as the machine reads it: with a point whatever the locale of
// the process this library is loaded in (strtod and scanf follow the host's, a comma in German).
// Leading blanks and a plus sign are taken, as strtod takes them.
bool decimal(std::string_view s, double* out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    // from_chars takes no plus sign, so it is cut here. "+-5" keeps its plus and is refused;
    // cutting it would let the text pass as -5.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, *out);
    // Both tests are needed: "12.5mm" converts without error but stops at the m. *out already
    // holds 12.5 by then, so callers must go by the result and not by the value.
    return ec == std::errc() && ptr == end;
}

// Takes a JSON number or a string holding one, so 0.5 and "0.5" give the same value. A missing
// key, a bool, a null or an empty string gives false.
bool number(const Json& obj, const char* key, double* out) {
    if (!obj.is_object()) return false;
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    if (it->is_number()) {
        *out = it->get<double>();
        return true;
    }
    if (!it->is_string()) return false;
    // The temporary string lives until this full expression ends, so the view that decimal() reads
    // stays valid during the call.
    return decimal(it->get<std::string>(), out);
}

// Texts the service writes must not carry the markers the app routes by.
bool clean(const std::string& s) {
    // A match anywhere in the text counts, so a product named "My Task.Cutter" is refused too.
    for (const char* marker : {"Dev.BleScan", "Dev.Discover", "Dev.Conn", "Event.", "Task.", "Action.", "reply_subject",
                               "firmware_tasks", "\""}) {
        if (s.find(marker) != std::string::npos) return false;
    }
    return true;
}

// Parses the whole text and looks at the root element's name without its namespace prefix:
// "svg:svg" passes as "svg", while "html" or "SVG" does not. A text without a root element has an
// empty name and fails.
bool wellFormedSvg(const std::string& svg) {
    if (svg.empty()) return false;
    pugi::xml_document doc;
    if (!doc.load_string(svg.c_str(), pugi::parse_default)) return false;
    std::string name = doc.document_element().name();
    const auto colon = name.rfind(':');
    if (colon != std::string::npos) name = name.substr(colon + 1);
    return name == "svg";
}

// A malloc'd copy of `s` for the app, which frees it; null when out of memory.
char* handOver(const std::string& s) {
    // One byte more than the text, so that the copy takes the terminating zero of c_str() along.
    char* buf = static_cast<char*>(std::malloc(s.size() + 1));
    if (buf) std::memcpy(buf, s.c_str(), s.size() + 1);
    return buf;
}

// A missing file and an empty one both give "". The constructor relies on that: an absent
// scenario.json quietly means the default machine.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Reads the scenario from the resource folder, then lets the environment variable replace it as a
// whole; the two are not merged. Parsing runs without exceptions, so bad JSON yields a discarded
// value, which is no object and ends in the default machine.
Service::Service(std::string resourceDir, std::string outputDir)
    : _resourceDir(std::move(resourceDir)), _outputDir(std::move(outputDir)) {
    Json scenario = Json::object();
    if (!_resourceDir.empty()) {
        const std::string file = readFile(_resourceDir + "/cutterlink/scenario.json");
        if (!file.empty()) scenario = Json::parse(file, nullptr, false);
    }
    if (const char* env = std::getenv("CUTTERLINK_SCENARIO"); env && *env) {
        const std::string value = env;
        // A value that starts with a brace is the scenario itself, anything else is the path of a
        // file. An unreadable path gives "", which does not parse and leads to the warning below.
        scenario = Json::parse(value.front() == '{' ? value : readFile(value), nullptr, false);
    }
    if (!scenario.is_object()) {
        std::fprintf(stderr, "cutterlink: scenario is not a JSON object; using the default machine\n");
        scenario = Json::object();
    }
    {
        std::lock_guard lk(_m);
        try {
            loadScenario(scenario);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cutterlink: bad scenario (%s); using the default machine\n", e.what());
            // A field of the wrong type throws partway, when some machines may already be stored.
            // The second call clears those and loads an empty object, which has no fields to throw
            // on.
            loadScenario(Json::object());
        }
    }
    // Started last, when the scenario is in place. The thread holds _m except while it waits, so
    // timer functions run under the lock and must not take it again.
    _timerThread = std::thread([this] {
        std::unique_lock lk(_m);
        while (!_stopped) {
            if (_timers.empty()) {
                _timerCv.wait(lk);
                continue;
            }
            // The time is copied because waiting releases the lock and the top may change
            // meanwhile. After each wait the loop starts over, so an earlier timer added during
            // the wait is taken first.
            const auto at = _timers.top().at;
            if (Clock::now() < at) {
                _timerCv.wait_until(lk, at);
                continue;
            }
            // Copied and popped before the call, because fn may push timers itself, as
            // periodicStatus() does, and that would move the entries of the queue under it.
            auto fn = _timers.top().fn;
            _timers.pop();
            fn();
        }
    });
}

Service::~Service() { shutdown(); }

// May run twice, first through the C interface and then from the destructor: the second time the
// thread is no longer joinable and nothing is left to do.
void Service::shutdown() {
    {
        // The flag changes under the lock so that a thread between testing it and going to sleep
        // cannot miss the wake-up. The block must close before the join, as the timer thread needs
        // _m to see the flag and leave.
        std::lock_guard lk(_m);
        _stopped = true;
    }
    _queueCv.notify_all();
    _timerCv.notify_all();
    // A thread cannot join itself, so the join is skipped when shutdown runs on the timer thread.
    if (_timerThread.joinable() && _timerThread.get_id() != std::this_thread::get_id()) _timerThread.join();
}

// ---------------------------------------------------------------------------------------------
// Scenario

void Service::loadScenario(const Json& s) {
    // Work scheduled for the old scenario carries the old number and does nothing on a mismatch,
    // so it cannot touch the new machines. _mid and _jobSeq are not reset here, which keeps ids
    // from repeating after a reload.
    ++_generation;
    _timers = {};
    _machines.clear();
    _failRunSvg = _failMidJob = _failConnect = _failSeekMark = _failFirmware = _failRunCmd = _dropSeekMark = 0;

    // A missing or non-numeric value falls back to the default, and a fraction is cut, 2.9 to 2.
    // The value() calls further down are stricter: they throw on a wrong type.
    auto intOf = [&](const char* key, int def) {
        auto it = s.find(key);
        return it != s.end() && it->is_number() ? it->get<int>() : def;
    };
    // Above 0, jobs step by timer. At 0, a job runs to its end inside the call that starts it.
    // Below 0 neither happens, and a job moves on through the "advance" control.
    _tickMs = intOf("tick_ms", 250);
    _ticks = std::clamp(intOf("progress_ticks", 4), 1, kMaxTicks);
    _statusIntervalMs = std::max(0, intOf("status_interval_ms", 0));
    _replyByCallback = s.value("reply_path", std::string("receive")) == "callback";

    // Without a "machines" array there is one default machine; an empty array is respected and
    // gives none.
    Json machines = s.contains("machines") && s["machines"].is_array() ? s["machines"] : Json::array({Json::object()});
    int n = 0;
    for (const auto& j : machines) {
        if (!j.is_object()) continue;
        // Counts skipped objects too, so the defaults follow the place in the list: the second
        // object gets PW2024000002 and ttyACM1 even when the first is refused.
        ++n;
        char sn[32];
        std::snprintf(sn, sizeof sn, "PW2024%06d", n);
        Machine m;
        m.sn = j.value("sn", std::string(sn));
        m.productName = j.value("product_name", std::string("SimCutter One"));
        m.mainctrl = j.value("mainctrl", std::string("S"));
        m.ver = j.value("ver", std::string("1.0.0"));
        m.fv = j.value("fv", std::string("1.0.0"));
        // The default name ends in the last four characters of the serial number: PW2024000001
        // gives SimCutter-0001. A serial number of four characters or fewer is used whole.
        m.bleName = j.value("ble_name", "SimCutter-" + m.sn.substr(m.sn.size() > 4 ? m.sn.size() - 4 : 0));
        char addr[32];
        // The mask keeps the last part at two hex digits: machine 10 gets 0A, and machine 256
        // starts again at 00.
        std::snprintf(addr, sizeof addr, "00:11:22:33:44:%02X", n & 0xff);
        m.bleAddr = j.value("ble_addr", std::string(addr));
        m.port = j.value("port", "ttyACM" + std::to_string(n - 1));
        m.usbPresent = j.value("usb", true);
        m.blePresent = j.value("ble", true);
        m.paper = j.value("paper", false);
        m.connectFails = j.value("connect_fails", false);
        if (auto it = j.find("seek_mark"); it != j.end() && it->is_object()) {
            m.seekOk = it->value("ok", true);
            // The default is the value the machine already has, so a missing key leaves it alone.
            m.seekX = it->value("x", m.seekX);
            m.seekY = it->value("y", m.seekY);
            m.seekA = it->value("a", m.seekA);
            m.seekXr = it->value("xr", m.seekXr);
            m.seekYr = it->value("yr", m.seekYr);
        }
        // Taken only with exactly five entries. An entry that is not a number keeps the machine's
        // own value, and the others still apply.
        if (auto it = j.find("offsets"); it != j.end() && it->is_array() && it->size() == 5) {
            for (size_t i = 0; i < 5; ++i)
                if ((*it)[i].is_number()) m.offsets[i] = (*it)[i].get<double>();
        }
        // No underscore is allowed in a port, because conn_key sets the port between two of them,
        // as in usb_ttyACM0_1.
        bool ok = !m.sn.empty() && m.port.find('_') == std::string::npos;
        for (const std::string* f : {&m.sn, &m.productName, &m.mainctrl, &m.ver, &m.fv, &m.bleName, &m.bleAddr, &m.port}) {
            ok = ok && clean(*f);
        }
        // Timers and controls find a machine by its serial number, so a second one with the same
        // number could not be reached that way. The first stays and the later one is skipped.
        if (!ok || bySn(m.sn)) {
            std::fprintf(stderr, "cutterlink: machine %d of the scenario skipped (bad or duplicate field)\n", n);
            continue;
        }
        _machines.push_back(std::move(m));
    }
    // The first status comes after one full interval, not at once; 0 turns the periodic status
    // off.
    if (_statusIntervalMs > 0) schedule(_statusIntervalMs, [this] { periodicStatus(); });
}

// Schedules itself again at the end, which keeps the chain going until a reload or shutdown. A
// machine connected both ways sends two events, one for each connection id.
void Service::periodicStatus() {
    for (const auto& m : _machines) {
        if (m.usbConnected) emitStatus(m, m.usbId());
        if (m.bleConnected) emitStatus(m, m.bleId());
    }
    schedule(_statusIntervalMs, [this] { periodicStatus(); });
}

// ---------------------------------------------------------------------------------------------
// Queue and timers

std::string Service::nextMid() {
    char buf[40];
    // Padded to eight digits, as in sim-00000001. Larger counts just get longer and still fit:
    // four characters and at most twenty digits.
    std::snprintf(buf, sizeof buf, "sim-%08llu", static_cast<unsigned long long>(++_mid));
    return buf;
}

void Service::emitRaw(std::optional<std::string> text) {
    // An empty optional is a queued null: receive() passes it to the callback as a null pointer,
    // unlike an empty string, which arrives as "".
    _queue.push_back(std::move(text));
    _queueCv.notify_one();
}

void Service::emit(const std::string& subject, Json content, const std::string& mid) {
    Json msg = Json::object();
    // A mid given by the caller is kept; otherwise the event takes the next number.
    msg["mid"] = mid.empty() ? nextMid() : mid;
    msg["subject"] = subject;
    msg["content"] = std::move(content);
    emitRaw(dump(msg));
}

// Builds an answer with a new mid of its own and the request's mid in reply_mid, then sends it by
// the path the scenario or set_reply_path chose.
void Service::reply(std::vector<std::string>& replies, const std::string& requestMid, const std::string& replySubject,
                    Json content, const Json* topLevel) {
    Json msg = Json::object();
    msg["mid"] = nextMid();
    msg["subject"] = replySubject;
    msg["reply_mid"] = requestMid;
    msg["reply_subject"] = replySubject;
    if (topLevel) {
        // These fields may replace the ones set above, but not content, which is written
        // afterwards.
        for (const auto& [k, v] : topLevel->items()) msg[k] = v;
    }
    msg["content"] = std::move(content);
    if (_replyByCallback) {
        // Only collected here, because _m is held. send() calls the callback once the lock is
        // released.
        replies.push_back(dump(msg));
    } else {
        emitRaw(dump(msg));
    }
}

// Remembers the generation at the time of scheduling and compares it when the timer fires, so work
// left over from a reload or a shutdown is dropped without running.
void Service::schedule(int ms, std::function<void()> fn) {
    _timers.push(Timer{Clock::now() + std::chrono::milliseconds(ms), ++_timerSeq,
                       [this, gen = _generation, fn = std::move(fn)] {
                           if (gen == _generation && !_stopped) fn();
                       }});
    // The new timer may be due before the one the thread is waiting for, so it has to wake and
    // look at the top again.
    _timerCv.notify_one();
}

// Runs fn one tick later, or at once inside the caller when the tick time is 0 or less. Since fn
// may outlive the message, it has to capture by value.
void Service::after(std::function<void()> fn) {
    if (_tickMs > 0) {
        schedule(_tickMs, std::move(fn));
    } else {
        fn();
    }
}

// ---------------------------------------------------------------------------------------------
// Machines

Machine* Service::bySn(const std::string& sn) {
    // The pointer holds only until the machines are reloaded, so work that runs later keeps the
    // serial number and looks the machine up again.
    for (auto& m : _machines) {
        if (m.sn == sn) return &m;
    }
    return nullptr;
}

// The machine behind a live connection id.
Machine* Service::byConnection(const std::string& deviceId, Medium* medium) {
    // Finds connected machines only; a known id without a connection gives null. `medium` is
    // written only on a match, so otherwise the caller's initial value stays.
    for (auto& m : _machines) {
        if (m.usbConnected && m.usbId() == deviceId) {
            if (medium) *medium = Medium::usb;
            return &m;
        }
        if (m.bleConnected && m.bleId() == deviceId) {
            if (medium) *medium = Medium::ble;
            return &m;
        }
    }
    return nullptr;
}

// A serial number wins over a device id, and an unknown one gives null instead of falling back.
// With neither, the first machine is meant. Ids match without a connection here, unlike in
// byConnection(), so that a control can reach a machine that is not connected.
Machine* Service::target(const Json& cmd) {
    if (auto sn = text(cmd, "sn"); !sn.empty()) return bySn(sn);
    if (auto id = text(cmd, "device_id"); !id.empty()) {
        for (auto& m : _machines) {
            if (m.usbId() == id || m.bleId() == id) return &m;
        }
        return nullptr;
    }
    return _machines.empty() ? nullptr : &_machines.front();
}

// USB comes first when both connections are live. Empty means not connected, which control() tests
// for.
std::string Service::primaryId(const Machine& m) const {
    if (m.usbConnected) return m.usbId();
    if (m.bleConnected) return m.bleId();
    return {};
}

Json Service::activeDevice(const Machine& m, Medium medium) const {
    Json d = Json::object();
    const bool usb = medium == Medium::usb;
    d["ble_name"] = usb ? std::string() : m.bleName;
    // For the first default machine this gives usb_ttyACM0_1 or ble_PW2024000001_1.
    d["conn_key"] = usb ? "usb_" + m.port + "_1" : "ble_" + m.sn + "_1";
    d["conn_secret"] = "";
    d["detect_sign"] = true;
    d["device_id"] = usb ? m.usbId() : m.bleId();
    d["device_type"] = Json{{"CuttingMachine", Json{{"mainctrl", m.mainctrl}, {"name", m.productName}, {"ver", m.ver}}}};
    d["product_fv"] = m.fv;
    d["product_name"] = m.productName;
    d["product_sn"] = m.sn;
    d["product_bleaddr"] = m.bleAddr;
    if (usb) {
        d["conn_type"] = Json{{"UsbSP", Json::array({m.port, Json{{"manufacturer", "Penwick Sim"},
                                                                    {"pid", 22336},
                                                                    {"product", m.productName},
                                                                    {"serial_number", m.sn},
                                                                    {"vid", 1155}}})}};
    } else {
        d["conn_type"] = Json{{"BleSSP", Json::array({m.bleAddr, Json{{"address", m.bleAddr}, {"blename", m.bleName}}})}};
    }
    return d;
}

void Service::emitStatus(const Machine& m, const std::string& deviceId, bool startPressed, const std::string& mid) {
    // The whole job state follows from m.job: work_status is 0 without a job, 1 while it runs and
    // 2 while it is paused.
    const bool running = m.job.has_value();
    const bool paused = running && m.job->paused;
    Json st = Json::object();
    st["axis_x"] = m.axisX;
    st["axis_y"] = m.axisY;
    st["axis_z"] = m.axisZ;
    st["pan_a"] = 0.0;
    st["pan_b"] = 0.0;
    st["button_val"] = startPressed ? 1 : 0;
    st["seek_status"] = 0;
    st["sensor_seek"] = 0;
    st["work_status"] = running ? (paused ? 2 : 1) : 0;
    st["button_paper"] = m.paper;
    st["button_pause"] = paused;
    st["button_power"] = true;
    st["button_start"] = startPressed;
    st["exist_mate"] = m.paper;
    st["flow_ctrl"] = false;
    st["sensor_mate"] = m.paper;
    st["sensor_pan_a"] = false;
    st["sensor_pan_b"] = false;
    st["sensor_x_limit"] = false;
    st["sn"] = m.sn;
    st["ver"] = m.ver;
    emit("Event.Dev.DevStatus", Json{{"device_id", deviceId}, {"status", std::move(st)}}, mid);
}

void Service::connect(Machine& m, Medium medium, const std::string& requestMid, const std::string& replySubject,
                      std::vector<std::string>& replies) {
    // The connection is marked live first, then come the reply, the Connection event and a first
    // status. On the receive path the app sees them in that order. Connecting again while
    // connected repeats all three.
    const std::string id = medium == Medium::usb ? m.usbId() : m.bleId();
    (medium == Medium::usb ? m.usbConnected : m.bleConnected) = true;
    Json info = activeDevice(m, medium);
    reply(replies, requestMid, replySubject,
          Json{{"code", 0}, {"message", "ok"}, {"data", Json{{"device_id", id}, {"active_device", Json::array({info})}}}});
    emit("Event.Dev.ConnectStatus", Json{{"connect_status", "Connection"}, {"device_id", id}, {"connect_info", info}});
    emitStatus(m, id);
}

void Service::failConnect(const std::string& requestMid, const std::string& replySubject,
                          std::vector<std::string>& replies, const std::string& why) {
    // An unknown device and a refused connection both answer 404, and only the message tells them
    // apart. The machine stays as it was and no event follows.
    reply(replies, requestMid, replySubject, Json{{"code", 404}, {"message", why}, {"data", Json::object()}});
}

void Service::drop(Machine& m, Medium medium) {
    const bool usb = medium == Medium::usb;
    bool& connected = usb ? m.usbConnected : m.bleConnected;
    // Leaving early here means that a second disconnect or unplug sends no second event.
    if (!connected) return;
    connected = false;
    const std::string id = usb ? m.usbId() : m.bleId();
    // A job belongs to the connection it was started on. Losing that one ends the job without a
    // task event, while a job started over the other medium goes on.
    if (m.job && m.job->deviceId == id) m.job.reset();
    emit("Event.Dev.ConnectStatus",
         Json{{"connect_status", "DisConnection"}, {"device_id", id}, {"connect_info", activeDevice(m, medium)}});
}

// ---------------------------------------------------------------------------------------------
// Jobs

void Service::startJob(Machine& m, const std::string& deviceId, int repeat) {
    Job job;
    job.id = ++_jobSeq;
    job.deviceId = deviceId;
    job.repeat = repeat;
    job.ticks = _ticks;
    // One armed failure is used up by one job. It is stored in the job, so it still applies if the
    // job is paused first.
    if (_failMidJob > 0) {
        --_failMidJob;
        job.failMidway = true;
    }
    m.job = job;
    // Sent before any step, as the next call may already run the whole job and remove it from the
    // machine.
    emit("Event.Task.Started", Json{{"device_id", deviceId}});
    runIfImmediate(m);
    if (_tickMs > 0) scheduleTick(m);
}

void Service::runIfImmediate(Machine& m) {
    // Runs under the caller's lock, so no Pause message can come in between. The loop ends because
    // stepJob() resets m.job after the last tick or on a failure.
    if (_tickMs != 0) return;
    while (m.job && !m.job->paused) stepJob(m);
}

void Service::scheduleTick(Machine& m) {
    if (!m.job || _tickMs <= 0) return;
    // Each scheduling gets a new token, which makes an earlier pending tick worthless. Otherwise a
    // pause and resume within one tick would leave two chains running, and the job would move at
    // double speed.
    const uint64_t token = ++_jobSeq;
    m.job->token = token;
    schedule(_tickMs, [this, sn = m.sn, id = m.job->id, token] {
        Machine* mm = bySn(sn);
        // The machine, the job or its state may have changed since scheduling. A paused job ends
        // its chain here, and Unpause starts a new one.
        if (!mm || !mm->job || mm->job->id != id || mm->job->token != token || mm->job->paused) return;
        stepJob(*mm);
        // stepJob() may have finished the job, so the chain goes on only while the same job is
        // still there.
        if (mm->job && mm->job->id == id) scheduleTick(*mm);
    });
}

// The caller must make sure that m.job is set. The reference points into it and is dead after a
// reset, so each reset is followed by a return or works with copies.
void Service::stepJob(Machine& m) {
    Job& job = *m.job;
    ++job.tick;
    // The position is worked out from the tick: tick 3 gives x 30 and y 15.
    m.axisX = 10.0 * job.tick;
    m.axisY = 5.0 * job.tick;
    emit("Event.Task.Progress",
         Json{{"device_id", job.deviceId}, {"progress", job.tick}, {"total", job.ticks}, {"task_count", job.pass}});
    // Fails at half the ticks: with 4 at tick 2, with 1 at tick 1, thanks to the lower bound. The
    // axes stay where they are, unlike on completion.
    if (job.failMidway && job.tick >= std::max(1, job.ticks / 2)) {
        emit("Event.Task.RunError", Json{{"device_id", job.deviceId}, {"message", "blade jammed"}});
        m.job.reset();
        return;
    }
    if (job.tick < job.ticks) return;
    // The last tick of an earlier pass starts the next one: in pass 1 of 2 the pass becomes 2 and
    // the tick 0, so the next progress event reports 1 again.
    if (job.pass < job.repeat) {
        ++job.pass;
        job.tick = 0;
        return;
    }
    // Copied before the reset, which destroys the job these values come from.
    const std::string id = job.deviceId;
    const int passes = job.repeat;
    m.job.reset();
    m.axisX = m.axisY = 0.0;
    emit("Event.Task.Completed", Json{{"device_id", id}, {"task_count", passes}});
}

void Service::saveJob(const Json& content) {
    if (_outputDir.empty()) return;
    // Never the output folder's "svg": the app imports every file there onto the board.
    const fs::path dir = fs::path(_outputDir) / "cutterlink_jobs";
    // With an error code the file calls report failure instead of throwing. When the folder cannot
    // be made, the job is not saved but still runs.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return;
    // The number grows with each try, so files of earlier runs are passed over: with job_000001 to
    // job_000003 present, the first save becomes job_000004.json. The limit keeps a full folder
    // from holding the lock without end.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "job_%06llu.json", static_cast<unsigned long long>(++_savedJobs));
        const fs::path file = dir / name;
        if (fs::exists(file, ec)) continue;
        std::ofstream out(file, std::ios::binary);
        out << content.dump(2, ' ', false, Json::error_handler_t::replace);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Messages from the app

int Service::send(const char* textIn, void (*onReply)(const char*)) {
    // Parsed before the lock is taken, so a large drawing does not hold up the timers or the
    // receiving thread.
    const std::string copy(textIn);
    Json msg = Json::parse(copy, nullptr, false);
    std::vector<std::string> replies;
    {
        std::lock_guard lk(_m);
        // Only the form is judged here. A subject that handle() does not know still counts as
        // taken and returns 0, without an answer.
        if (_stopped || !msg.is_object() || !msg.contains("subject") || !msg["subject"].is_string()) return -1;
        handle(msg, replies);
    }
    // Outside the lock: the app may send again from inside its callback.
    for (const auto& r : replies) {
        // Without a callback the collected replies are dropped, and the message still counts as
        // taken.
        if (!onReply) continue;
        if (char* buf = handOver(r)) onReply(buf);
    }
    return 0;
}

void Service::handle(const Json& msg, std::vector<std::string>& replies) {
    const std::string subject = msg["subject"].get<std::string>();
    const std::string mid = text(msg, "mid");
    const Json content = msg.contains("content") && msg["content"].is_object() ? msg["content"] : Json::object();
    // A message whose content names no device is taken to carry the device id in its mid.
    std::string deviceId = text(content, "device_id");
    if (deviceId.empty()) deviceId = mid;

    if (subject == "Disp.Dev.Discover" || subject == "Disp.Dev.DiscoverAllComm") {
        Json list = Json::array();
        for (const auto& m : _machines) {
            // Lists plugged machines whether or not they are connected; those reachable by BLE
            // alone appear in BleScan.
            if (m.usbPresent) list.push_back(activeDevice(m, Medium::usb));
        }
        // Cuts off "Disp.", so the answer to Disp.Dev.Discover goes out as Dev.Discover.
        reply(replies, mid, subject.substr(5),
              Json{{"code", 0}, {"message", "ok"}, {"data", Json{{"active_device", std::move(list)}}}});
    } else if (subject == "Disp.Dev.BleScan") {
        Json names = Json::array();
        for (const auto& m : _machines) {
            if (m.blePresent) names.push_back(m.bleName);
        }
        reply(replies, mid, "Dev.BleScan",
              Json{{"code", 0}, {"message", "ok"}, {"data", Json{{"active_device", std::move(names)}}}});
    } else if (subject == "Disp.Dev.Conn" || subject == "Disp.Dev.ConnectBleDevice") {
        const bool usb = subject == "Disp.Dev.Conn";
        const std::string replySubject = subject.substr(5);
        // USB machines are picked by id, BLE ones by the name BleScan listed. The id comes from
        // the content alone, without falling back to mid.
        const std::string key = usb ? text(content, "device_id") : text(content, "dev_name");
        Machine* found = nullptr;
        for (auto& m : _machines) {
            // The test for an empty key keeps a request without dev_name from matching a machine
            // whose BLE name is empty.
            if (usb ? (m.usbPresent && m.usbId() == key) : (m.blePresent && !key.empty() && m.bleName == key)) {
                found = &m;
                break;
            }
        }
        if (!found) {
            failConnect(mid, replySubject, replies, "device not found");
        } else if (found->connectFails || _failConnect > 0) {
            // An armed failure is used up even when the machine is set to refuse by itself.
            if (_failConnect > 0) --_failConnect;
            failConnect(mid, replySubject, replies, "connection refused");
        } else {
            connect(*found, usb ? Medium::usb : Medium::ble, mid, replySubject, replies);
        }
    } else if (subject == "Disp.Dev.Disconn") {
        Medium medium = Medium::usb;
        if (Machine* m = byConnection(deviceId, &medium)) {
            drop(*m, medium);
        } else {
            // An unknown or already closed connection is still confirmed as closed, but without
            // connect_info, as there is no machine to describe.
            emit("Event.Dev.ConnectStatus", Json{{"connect_status", "DisConnection"}, {"device_id", deviceId}});
        }
    } else if (subject == "Disp.Firmware.Flush") {
        // The image goes to the plugged machine on "ports", and only when it is built for that
        // machine's controller ("classify", empty meaning "G") and is not empty.
        const std::string bin = text(content, "binpath");
        const std::string ports = text(content, "ports");
        const std::string version = text(content, "version");
        std::string classify = text(content, "classify");
        if (classify.empty()) classify = "G";
        Machine* flashed = nullptr;
        for (auto& m : _machines) {
            if (m.usbPresent && !ports.empty() && m.port == ports) {
                flashed = &m;
                break;
            }
        }
        std::error_code ec;
        // The path arrives as UTF-8, which a plain path constructor would read in the local code
        // page on Windows.
        const fs::path file = fs::u8path(bin);
        // The order matters: the machine is tested before it is used, and the file before its
        // size. On error file_size returns the largest value, which passes the test for more than
        // 0, so ec has to be checked as well.
        bool ok = flashed && flashed->mainctrl == classify && !bin.empty() && fs::is_regular_file(file, ec) &&
                  fs::file_size(file, ec) > 0 && !ec;
        if (_failFirmware > 0) {
            --_failFirmware;
            ok = false;
        }
        // Only the serial number goes into the delayed work, since the pointer could be stale by
        // then.
        const std::string sn = flashed ? flashed->sn : std::string();
        after([this, ok, sn, version] {
            Machine* m = ok ? bySn(sn) : nullptr;
            if (m) {
                // A version that is empty or carries a marker leaves fv unchanged, and the
                // flashing still reports success.
                if (clean(version) && !version.empty()) m->fv = version;
                emit("Event.Task.Completed", Json{{"device_id", ""}, {"task_id", "firmware_tasks"}, {"task_count", 1}});
            } else {
                emit("Event.Task.RunError",
                     Json{{"device_id", ""}, {"task_id", "firmware_tasks"}, {"message", "flashing failed"}});
            }
        });
    } else if (subject == "Ctrl.Action.GoHome" || subject == "Ctrl.Action.Load" || subject == "Ctrl.Action.Unload") {
        // No action result here: any action result resets the app's current task.
        if (Machine* m = byConnection(deviceId)) {
            // GoHome works during a job too. Load and Unload then leave the paper alone, and the
            // status sent below shows the unchanged state.
            if (subject == "Ctrl.Action.GoHome") {
                m->axisX = m->axisY = m->axisZ = 0.0;
            } else if (!m->job) {
                m->paper = subject == "Ctrl.Action.Load";
            }
            emitStatus(*m, deviceId);
        }
    } else if (subject == "Ctrl.Action.SeekMark") {
        if (Machine* m = byConnection(deviceId)) {
            // Success is settled when the message arrives, but the coordinates are read when the
            // answer is due. With both counters armed, one reading uses up one of each and stays
            // unanswered.
            bool ok = m->paper && m->seekOk;
            if (_failSeekMark > 0) {
                --_failSeekMark;
                ok = false;
            }
            if (_dropSeekMark > 0) {
                // The reading never answers.
                --_dropSeekMark;
                return;
            }
            const std::string sn = m->sn;
            after([this, sn, deviceId, ok] {
                Machine* mm = bySn(sn);
                if (!mm) return;
                emit("Event.Dev.ActionResult", Json{{"active", "SeekMark"},
                                                    {"status", ok},
                                                    {"device_id", deviceId},
                                                    {"x", ok ? mm->seekX : 0.0},
                                                    {"y", ok ? mm->seekY : 0.0},
                                                    {"a", ok ? mm->seekA : 0.0},
                                                    {"xr", ok ? mm->seekXr : 0.0},
                                                    {"yr", ok ? mm->seekYr : 0.0}});
            });
        }
    } else if (subject == "Ctrl.Action.RunCmd") {
        Machine* m = byConnection(deviceId);
        const std::string g = text(content, "gcommand");
        auto answer = [&](int code, const char* message) {
            reply(replies, mid, subject, Json{{"code", code}, {"message", message}, {"data", Json::object()}});
        };
        // Connection and armed failure are judged before the command itself, so even an
        // unsupported command uses up a failure.
        if (!m) {
            answer(404, "device not connected");
        } else if (_failRunCmd > 0) {
            --_failRunCmd;
            answer(500, "command rejected");
        } else if (g == "$CMV") {
            answer(0, "ok");
            // Of the five stored values 0, 2 and 4 are reported. $CZV writes number 4, so its
            // effect shows up here as z_offset.
            emit("Event.Dev.ActionResult", Json{{"active", "QueryOffset"},
                                                {"device_id", deviceId},
                                                {"x_offset", m->offsets[0]},
                                                {"y_offset", m->offsets[2]},
                                                {"z_offset", m->offsets[4]}});
        } else if (g.rfind("$CMV ", 0) == 0) {
            // Parsed into a scratch array, so a bad list leaves the stored offsets untouched.
            double v[5];
            std::string_view rest = std::string_view(g).substr(5);
            int n = 0;
            for (; n < 5; ++n) {
                // The first four values end at a comma and the fifth takes all the rest. "1,2,3,4"
                // stops at n = 3 for want of a comma, and "1,2,3,4,5,6" fails because "5,6" is no
                // number.
                const size_t comma = n < 4 ? rest.find(',') : rest.size();
                if (comma == std::string_view::npos || !decimal(rest.substr(0, comma), &v[n])) break;
                // For the fifth value comma + 1 is one past the length, and cutting off more than
                // the view holds is undefined, hence the minimum.
                rest.remove_prefix(std::min(comma + 1, rest.size()));
            }
            if (n == 5) {
                std::copy(v, v + 5, m->offsets);
                answer(0, "ok");
            } else {
                answer(400, "bad parameters");
            }
        } else if (g.rfind("$CZV ", 0) == 0) {
            double v = 0;
            if (decimal(std::string_view(g).substr(5), &v)) {
                m->offsets[4] = v;
                answer(0, "ok");
            } else {
                answer(400, "bad parameters");
            }
        } else {
            answer(400, "unsupported command");
        }
    } else if (subject == "Ctrl.Task.RunTest") {
        Machine* m = byConnection(deviceId);
        double pressure = 0, speed = 0;
        // Pressure and speed only have to be numbers; their values are not used. There is no
        // direct reply: the app learns the outcome from a Started or a RunError event.
        if (m && !m->job && m->paper && number(content, "pressure", &pressure) && number(content, "speed", &speed)) {
            startJob(*m, deviceId, 1);
        } else {
            emit("Event.Task.RunError", Json{{"device_id", deviceId}, {"message", "test cut refused"}});
        }
    } else if (subject == "Ctrl.Task.RunSvg") {
        Machine* m = byConnection(deviceId);
        double pressure = 0, speed = 0, repeat = 0;
        // The first failing test gives the message, so the order counts. The missing machine comes
        // first because later tests use m. The range of repeat is tested before the cast, since a
        // double too large for int cannot be converted; 2.5 becomes 2, differs and is refused.
        const std::string why = !m                                             ? "device not connected"
                                : !wellFormedSvg(text(content, "svg"))         ? "bad svg"
                                : !number(content, "pressure", &pressure)      ? "bad pressure"
                                : !number(content, "speed", &speed)            ? "bad speed"
                                : !number(content, "repeat", &repeat) || repeat < 1 || repeat > kMaxRepeat ||
                                          repeat != static_cast<int>(repeat)
                                    ? "bad repeat"
                                : !m->paper ? "no material"
                                : m->job    ? "busy"
                                            : "";
        std::string failure = why;
        // Used up only by a request that would otherwise have been accepted.
        if (failure.empty() && _failRunSvg > 0) {
            --_failRunSvg;
            failure = "rejected";
        }
        const int code = failure.empty() ? 0 : 500;
        // The code and the device id stand at the top level of the reply as well as around its
        // content.
        const Json top{{"code", code}, {"device_id", deviceId}};
        reply(replies, mid, subject,
              Json{{"code", code}, {"message", failure.empty() ? "ok" : failure}, {"data", Json::object()}}, &top);
        // Code 0 implies that m is set, as a missing machine already gave a failure. The reply was
        // built first, so on the receive path it comes before Started.
        if (code == 0) {
            saveJob(content);
            startJob(*m, deviceId, static_cast<int>(repeat));
        }
    } else if (subject == "Ctrl.Task.Pause") {
        Machine* m = byConnection(deviceId);
        if (m && m->job && !m->job->paused) {
            // No timer is cancelled: the pending tick finds the job paused and does nothing.
            m->job->paused = true;
            emit("Event.Task.Suspend", Json{{"device_id", deviceId}});
        }
    } else if (subject == "Ctrl.Task.Unpause") {
        Machine* m = byConnection(deviceId);
        if (m && m->job && m->job->paused) {
            m->job->paused = false;
            emit("Event.Task.Recovered", Json{{"device_id", deviceId}});
            // At most one of these two calls acts, depending on the tick time. After an immediate
            // run the job is gone, and scheduleTick() returns at once.
            runIfImmediate(*m);
            scheduleTick(*m);
        }
    } else if (subject == "Ctrl.Task.Stop") {
        // Always answered: the app removes deleted tasks only on this reply.
        for (auto& m : _machines) {
            // Either id of the machine stops the job, whichever connection it was started on. No
            // task event is sent, and a pending tick finds no job.
            if (m.job && (m.usbId() == deviceId || m.bleId() == deviceId)) {
                m.job.reset();
                m.axisX = m.axisY = 0.0;
            }
        }
        reply(replies, mid, subject, Json{{"device_id", deviceId}});
    }
}

// ---------------------------------------------------------------------------------------------
// Receive thread

void Service::receive(void (*onMessage)(const char*)) {
    for (;;) {
        std::optional<std::string> next;
        {
            std::unique_lock lk(_m);
            // The condition is tested under the lock, so a text queued before the wait began is
            // not missed.
            _queueCv.wait(lk, [&] { return _stopped || _receiveEnded || !_queue.empty(); });
            // Stopping goes before delivery: texts still in the queue are left there.
            if (_stopped || _receiveEnded) return;
            next = std::move(_queue.front());
            _queue.pop_front();
        }
        // The lock is released by now, so the callback may call send() itself without blocking on
        // _m.
        if (!next) {
            onMessage(nullptr);
            continue;
        }
        if (char* buf = handOver(*next)) onMessage(buf);
    }
}

// ---------------------------------------------------------------------------------------------
// Test controls

int Service::control(const char* textIn) {
    const Json cmd = Json::parse(std::string(textIn), nullptr, false);
    if (!cmd.is_object()) return -1;
    const std::string op = text(cmd, "op");
    // A missing or non-integer count means 1.
    const int count = cmd.contains("count") && cmd["count"].is_number_integer() ? cmd["count"].get<int>() : 1;
    std::lock_guard lk(_m);
    if (_stopped) return -1;

    if (op == "load_scenario") {
        // Clears the queue too, so no event of the old machines arrives after the reload.
        _queue.clear();
        try {
            loadScenario(cmd.contains("scenario") && cmd["scenario"].is_object() ? cmd["scenario"] : Json::object());
        } catch (const std::exception&) {
            // The answer is -1, yet the old scenario is gone: the default machine has taken its
            // place.
            loadScenario(Json::object());
            return -1;
        }
        return 0;
    }
    if (op == "inject") {
        // "null" goes before "bytes_hex", which goes before "text". With none of them an empty
        // text is queued.
        if (cmd.value("null", false)) {
            emitRaw(std::nullopt);
        } else if (auto hex = text(cmd, "bytes_hex"); !hex.empty()) {
            // raw bytes, for texts JSON cannot carry (bad UTF-8)
            std::string bytes;
            // Two digits make a byte: "c328" becomes C3 and 28. A single digit left at the end is
            // ignored, and a pair that is not hex throws, which the C entry point turns into -1.
            for (size_t i = 0; i + 1 < hex.size(); i += 2) {
                bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            }
            emitRaw(bytes);
        } else {
            emitRaw(text(cmd, "text"));
        }
        return 0;
    }
    // The comma operator adds the count and returns 0. Counts pile up: sending a count of 2 twice
    // arms four failures.
    if (op == "fail_next_runsvg") return _failRunSvg += count, 0;
    if (op == "fail_mid_job") return _failMidJob += count, 0;
    if (op == "fail_next_connect") return _failConnect += count, 0;
    if (op == "fail_next_seek_mark") return _failSeekMark += count, 0;
    if (op == "fail_firmware") return _failFirmware += count, 0;
    if (op == "fail_next_runcmd") return _failRunCmd += count, 0;
    if (op == "drop_next_seek_mark") return _dropSeekMark += count, 0;
    if (op == "end_receive") {
        // Ends only the delivery. Timers run on and messages are still taken, unlike after
        // shutdown().
        _receiveEnded = true;
        _queueCv.notify_all();
        return 0;
    }
    if (op == "set_reply_path") {
        _replyByCallback = text(cmd, "reply_path") == "callback";
        return 0;
    }
    if (op == "set_timing") {
        // Not clamped, as 0 and negative values select the other ways of stepping. Timers already
        // set keep their old delay, and a running job keeps the tick count it started with.
        if (cmd.contains("tick_ms") && cmd["tick_ms"].is_number_integer()) _tickMs = cmd["tick_ms"].get<int>();
        if (cmd.contains("progress_ticks") && cmd["progress_ticks"].is_number_integer())
            _ticks = std::clamp(cmd["progress_ticks"].get<int>(), 1, kMaxTicks);
        return 0;
    }
    if (op == "advance") {
        // Steps the unpaused jobs under any tick time. A job that ends before the count is reached
        // is skipped from then on.
        for (int i = 0; i < count; ++i) {
            for (auto& m : _machines) {
                if (m.job && !m.job->paused) stepJob(m);
            }
        }
        return 0;
    }

    // From here on an operation needs a machine, so an unknown serial number or id gives -1 before
    // the op is looked at.
    Machine* m = target(cmd);
    if (!m) return -1;
    if (op == "plug_usb" || op == "ble_in_range") {
        (op == "plug_usb" ? m->usbPresent : m->blePresent) = true;
        return 0;
    }
    if (op == "unplug_usb") {
        // Unplugging takes the machine out of discovery, and drop() then closes a live connection
        // along with its job.
        m->usbPresent = false;
        drop(*m, Medium::usb);
        return 0;
    }
    if (op == "ble_out_of_range") {
        m->blePresent = false;
        drop(*m, Medium::ble);
        return 0;
    }
    std::string id = text(cmd, "device_id");
    if (id.empty()) id = primaryId(*m);
    if (op == "load_paper" || op == "remove_paper") {
        m->paper = op == "load_paper";
        // The paper changes even without a connection; there is just no status to send then. A
        // running job is not stopped.
        if (!id.empty()) emitStatus(*m, id);
        return 0;
    }
    if (id.empty() || !byConnection(id)) return -1;  // the rest needs a live connection
    if (op == "press_start") {
        // Pressed, waiting, released: the app gets the three events in the order a real press
        // would give.
        emitStatus(*m, id, true);
        emit("Event.Dev.WorkStatus", Json{{"work_status", "Wait"}, {"device_id", id}});
        emitStatus(*m, id, false);
        return 0;
    }
    if (op == "status") {
        emitStatus(*m, id);
        return 0;
    }
    if (op == "burst_status") {
        for (int i = 0; i < count; ++i) {
            char mid[32];
            // Numbered from burst-0 on each call, so a test can tell which events of a burst
            // arrived and in what order.
            std::snprintf(mid, sizeof mid, "burst-%d", i);
            emitStatus(*m, id, false, mid);
        }
        return 0;
    }
    return -1;
}

}  // namespace cutterlink_sim
