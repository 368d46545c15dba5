/*
 * Keeps three things in step: the list of scheduled entries, its JSON copy in the store, and the
 * back end's notifications. The public calls work by key and own the "ALARM_" records that lead
 * from a key to its id. The internal ones work by id, changing the list and the back end and then
 * rewriting the JSON. The list is read from the store on first use, so code here reaches it
 * through List().
 */
#include "liveops/Alarm.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/DateText.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"

namespace {

struct State {
    bool loaded = false;
    std::vector<Alarm::Entry> list;
    std::shared_ptr<AlarmBackend> backend;
};

State& S() {
    static State s;
    return s;
}

[[maybe_unused]] const bool kReset = rt::Resets::Add("Alarm", [] { Alarm::Reset(); });

}  // namespace

std::vector<Alarm::Entry>& Alarm::List() {
    State& s = S();
    if (!s.loaded) {
        // Set before the read and whatever it yields, so an absent or unreadable list is not read
        // again on the next call; it simply starts empty.
        s.loaded = true;
        if (rt::Store::HasKey(LIST_KEY)) s.list = FromJson(rt::Store::GetString(LIST_KEY, "[]"));
    }
    return s.list;
}

const std::vector<Alarm::Entry>& Alarm::entrys() { return List(); }
int32_t Alarm::AlarmCount() { return static_cast<int32_t>(List().size()); }

AlarmBackend& Alarm::Backend() {
    State& s = S();
    // Also covers a null passed to SetBackend: the next use makes a recording back end. Entries
    // already in the list are not handed to a new back end.
    if (!s.backend) s.backend = std::make_shared<RecordingAlarmBackend>();
    return *s.backend;
}

void Alarm::SetBackend(std::shared_ptr<AlarmBackend> backend) { S().backend = std::move(backend); }

bool Alarm::Register(const std::string& key, const std::string& title, const std::string& message, TimePoint time) {
    const auto ahead = time - rt::Calendar::LocalNow();
    // Both times are local, so their difference is a plain span that the other overload adds to
    // UTC now. At 20:00 local and 18:00 UTC, a reminder for 21:30 is 1 h 30 min ahead and is
    // stored as 19:30. A time equal to now is refused.
    if (ahead <= std::chrono::system_clock::duration::zero()) return false;
    Register(key, title, message, ahead);
    return true;
}

void Alarm::Register(const std::string& key, const std::string& title, const std::string& message,
                     std::chrono::system_clock::duration ahead) {
    // Cancelling first frees the key's old id for reuse; otherwise the new record would overwrite
    // the only link to the old entry.
    Unregister(key);
    const int32_t index = RegisterInternal(title, message, rt::Calendar::UtcNow() + ahead);
    rt::Store::SetInt(PREFIX + key, index);
    rt::Store::Save();
}

void Alarm::Unregister(const std::string& key) {
    const std::string record = PREFIX + key;
    if (!rt::Store::HasKey(record)) return;
    UnregisterInternal(rt::Store::GetInt(record, 0));
    rt::Store::DeleteKey(record);
    rt::Store::Save();
}

void Alarm::AllUnregister() {
    auto& list = List();
    // Ids are cancelled one by one because the back end's AllUnregister covers only notifications
    // on show.
    for (const Entry& e : list) Backend().Unregister(e.index);
    Backend().AllUnregister();
    list.clear();
    StoreList();
    for (const std::string& record : rt::Store::KeysWithPrefix(PREFIX)) rt::Store::DeleteKey(record);
    rt::Store::Save();
}

int32_t Alarm::RegisterInternal(const std::string& title, const std::string& message, TimePoint utc) {
    auto& list = List();
    // Once sorted by id, an entry's position equals its id up to the first gap. Ids 0, 1, 3 give
    // 2, since position 2 holds 3; ids 0, 1, 2 have no gap and give the list's size, 3.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.index < b.index; });
    int32_t index = static_cast<int32_t>(list.size());
    for (size_t p = 0; p < list.size(); ++p)
        if (list[p].index != static_cast<int32_t>(p)) {
            index = static_cast<int32_t>(p);
            break;
        }
    list.push_back(Entry{index, title, message, utc});
    Backend().Register(index, title, message, utc);
    StoreList();
    return index;
}

void Alarm::UnregisterInternal(int32_t index) {
    auto& list = List();
    Backend().Unregister(index);
    list.erase(std::remove_if(list.begin(), list.end(), [index](const Entry& e) { return e.index == index; }),
               list.end());
    StoreList();
}

// Writes the value without saving the store; the public callers save once their key records are
// changed too.
void Alarm::StoreList() { rt::Store::SetString(LIST_KEY, ToJson(List())); }

std::string Alarm::ToJson(const std::vector<Entry>& list) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Entry& e : list) {
        nlohmann::ordered_json o;
        o["index"] = e.index;
        o["title"] = e.title;
        o["msg"] = e.msg;
        o["date"] = Vornhale::DateText::Format(e.date);
        out.push_back(std::move(o));
    }
    return out.dump();
}

std::vector<Alarm::Entry> Alarm::FromJson(const std::string& text) {
    std::vector<Entry> list;
    // With exceptions turned off, bad text gives a discarded value, which is not an array and so
    // takes the error path below.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) {
        rt::Log::Error("Alarm : unreadable \"Alarm\" list; starting with none");
        return list;
    }
    for (const auto& o : j) {
        if (!o.is_object() || !o.contains("index") || !o["index"].is_number_integer()) {
            rt::Log::Error("Alarm : an entry of \"Alarm\" without an id is skipped: " + o.dump());
            continue;
        }
        Entry e;
        e.index = o["index"].get<int32_t>();
        if (o.contains("title") && o["title"].is_string()) e.title = o["title"].get<std::string>();
        if (o.contains("msg") && o["msg"].is_string()) e.msg = o["msg"].get<std::string>();
        // An entry keeps its id even with an unreadable date, so that a cancel still reaches it.
        std::optional<TimePoint> date;
        if (o.contains("date") && o["date"].is_string()) date = Vornhale::DateText::Parse(o["date"].get<std::string>());
        if (!date) rt::Log::Error("Alarm : entry " + std::to_string(e.index) + " of \"Alarm\" has an unreadable date");
        // An unreadable date becomes the present moment, in UTC like the rest.
        e.date = date.value_or(rt::Calendar::UtcNow());
        list.push_back(std::move(e));
    }
    return list;
}

void Alarm::Reset() { S() = State{}; }
