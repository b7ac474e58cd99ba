#pragma once
// A product's settings as 32-bit integers under value names, kept in one small
// file per key in the user's settings folder (the stand-in for a registry key
// under the current user). Values this class does not read (other types,
// other names) are kept as they are when it rewrites the file, and a file it
// cannot read is moved aside ("<key>.json.unreadable") before one is written
// in its place.

#include <cstdint>
#include <string>

class GuiPreferences {
public:
    GuiPreferences() = default;
    virtual ~GuiPreferences() { Close(); }
    GuiPreferences(const GuiPreferences&) = delete;
    GuiPreferences& operator=(const GuiPreferences&) = delete;

    // Opens the key, creating its file when missing; true when a key is open.
    bool Open(const char* keyName);
    void Close();
    bool IsOpen() const { return !m_path.empty(); }

    // The stored value, or defaultValue without an open key or such a value.
    int32_t GetInt(const char* name, int32_t defaultValue) const;
    // Stores the value, keeping the file's other members; without an open key
    // it does nothing, failures are ignored.
    void SetInt(const char* name, int32_t value);

private:
    std::string m_path;  // the key's file; empty while closed
};

// One process-wide, use-counted preferences object per type T, where T derives
// from GuiPreferences and from GuiSharedInstance<T>. Users acquire in their
// constructor and release in their destructor; the instance lives from the
// first acquiring user to the last releasing one. Not locked: users are made
// and destroyed on the UI thread.
template <class T>
class GuiSharedInstance {
public:
    // Creates and opens the instance for the first user; counts every user.
    static T* Acquire(const char* keyName)
    {
        if (s_iUseCount == 0 && !s_pInstance) {
            s_pInstance = new T;
            s_pInstance->Open(keyName);
        }
        ++s_iUseCount;
        return s_pInstance;
    }

    // Deletes the instance (closing its key) when the last user releases it.
    static void Release()
    {
        if (s_iUseCount <= 0)
            return;
        --s_iUseCount;
        if (s_iUseCount == 0 && s_pInstance) {
            delete s_pInstance;
            s_pInstance = nullptr;
        }
    }

    static T* GetInstance() { return s_pInstance; }
    static int32_t GetUseCount() { return s_iUseCount; }

private:
    static inline T* s_pInstance = nullptr;
    static inline int32_t s_iUseCount = 0;
};
