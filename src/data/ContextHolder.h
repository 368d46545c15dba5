#pragma once
// Holders of progress records. A level, a package and the user data each own one record that
// is read lazily from the key-value store under the holder's key and written back only when
// the code that changed it asks for it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Records.h"

class ContextHolderBase {
public:
    ContextHolderBase();
    virtual ~ContextHolderBase();
    ContextHolderBase(const ContextHolderBase&) = delete;
    ContextHolderBase& operator=(const ContextHolderBase&) = delete;

    // Reads the record now, replacing the loaded one. False when nothing usable was stored.
    virtual bool LoadContext() = 0;
    // Writes the loaded record under the key; does nothing when no record was ever loaded.
    virtual void SaveContext() = 0;
    // The key text of the holder (its `key` field), or none.
    const std::optional<std::string>& GetKey() const { return KeyField(); }

protected:
    virtual const std::optional<std::string>& KeyField() const = 0;

private:
    friend class ContextPool;
    size_t poolSlot_ = 0;
    uint64_t poolGeneration_ = 0;  // 0: not in the pool
};

template <class T>
class ContextHolder : public ContextHolderBase {
public:
    using RecordType = T;

    // The record; loaded on first use. The same object is handed out for the holder's whole
    // life: a later LoadContext overwrites its fields in place, so references stay valid.
    T& record() {
        if (!record_) LoadContext();
        return *record_;
    }
    bool HasRecord() const { return record_ != nullptr; }

    bool LoadContext() override;
    void SaveContext() override;

private:
    std::unique_ptr<T> record_;
};

extern template class ContextHolder<Data::LevelRecord>;
extern template class ContextHolder<Data::PackageRecord>;
extern template class ContextHolder<Data::UserDataRecord>;

// Every holder constructed since the last reset, in construction order. The pool does not own
// its holders: a holder leaves it when it is destroyed, so the list never names a dead one.
class ContextPool {
public:
    static void Add(ContextHolderBase* holder);  // the holder constructor calls it; idempotent
    static void Reset();
    static std::vector<ContextHolderBase*> list();
    static size_t Count();
    static void LoadAllContext();
    static void SaveAllContext();

private:
    friend class ContextHolderBase;
    static void Remove(ContextHolderBase* holder);
};

class ContextPoolAdapter {
public:
    static void LoadAllContext() { ContextPool::LoadAllContext(); }
    static void SaveAllContext() { ContextPool::SaveAllContext(); }
    static void Reset() { ContextPool::Reset(); }
};
