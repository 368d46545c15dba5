// Fuzzes the progress-record reader with arbitrary stored texts: no exception, no crash, and a
// record that is saved reads back the same from its own text.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "data/ContextHolder.h"
#include "data/JsonFileSystem.h"
#include "data/Root.h"
#include "data/TextForm.h"
#include "runtime/kernel/Log.h"

namespace {

class StoredTexts : public IJsonFileSystem {
public:
    std::optional<std::string> Read(const std::string&, std::string*) override { return std::nullopt; }
    bool Write(const std::string&, const std::string&) override { return false; }
    std::string LoadContext(const std::string& key) override {
        auto it = texts.find(key);
        return it == texts.end() ? std::string() : it->second;
    }
    void SaveContext(const std::string& key, const std::string& content) override { texts[key] = content; }
    std::map<std::string, std::string> texts;
};

template <class Holder>
void Check(StoredTexts& store, const std::string& text) {
    store.texts["k"] = text;
    Holder holder;
    holder.key = "k";
    holder.LoadContext();
    const auto first = holder.record();
    holder.SaveContext();
    // What SaveContext wrote is a text the reader takes whole.
    if (!holder.LoadContext()) std::abort();
    if (!(holder.record() == first)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<StoredTexts> store = [] {
        rt::Log::SetEnabled(false);
        auto s = std::make_shared<StoredTexts>();
        JsonFileSystem::SetFileSystem(s);
        return s;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        Check<Data::Level>(*store, text);
        Check<Data::Package>(*store, text);
        Check<Data::UserData>(*store, text);
        // The editor's level form reads stored texts of the same kind.
        if (auto level = Data::TextForm::ReadLevel(text)) (void)Data::TextForm::WriteLevel(*level);
    } catch (...) {
        std::abort();  // nothing may escape a record read
    }
    ContextPool::Reset();
    return 0;
}
