// A platform for tests of portable engine code: settings from a table, libraries from a
// table of entry points, and a record of posted messages. Installed while it lives.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PEPlatform.h"

class FakePlatform : public PEPlatform {
public:
    struct Posted {
        PEWindow window;
        uint32_t message;
        uint32_t wParam;
        int32_t lParam;
    };
    struct Library {
        std::map<std::string, void*> entries;
    };

    FakePlatform()
    {
        m_messages = {0xC101, 0xC102, 0xC103, 0xC104, 0xC105, 0xC106, 0xC107, 0xC108, 0xC109};
        m_previous = InstallPlatform(this);
    }
    ~FakePlatform() override { InstallPlatform(m_previous); }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    // Settings.
    void Set(const std::string& section, const std::string& key, const std::string& value)
    {
        m_settings[{section, key}] = value;
    }
    std::vector<std::pair<std::string, std::string>> reads;   // every (section, key) asked

    // Libraries: a file name that can be loaded, with its entry points.
    void AddLibrary(const std::string& fileName, const Library& library)
    {
        m_libraries[fileName] = library;
    }
    std::vector<std::string> loads;      // every file name asked for
    std::vector<std::string> released;   // file names released

    std::vector<Posted> posted;

    const PEEngineMessages& Messages() const override { return m_messages; }
    // A post to a window that is gone fails and is not recorded; so does one to a window
    // whose posts are refused (it exists: its queue is full, say).
    std::set<PEWindow> refusedPosts;
    bool Post(PEWindow window, uint32_t message, uint32_t wParam, int32_t lParam) override
    {
        if (WindowProcess(window) == 0 || refusedPosts.count(window))
            return false;
        posted.push_back({window, message, wParam, lParam});
        return true;
    }
    bool Destroy(PEWindow) override { return true; }
    // Every window exists and belongs to process 1 unless the table says otherwise (0: the
    // window is gone).
    std::map<PEWindow, uint32_t> windowProcess;
    uint32_t WindowProcess(PEWindow window) override
    {
        auto it = windowProcess.find(window);
        return it == windowProcess.end() ? 1 : it->second;
    }
    bool OpenMapping(const char*, PEMappingView& view) override
    {
        view = PEMappingView();
        return false;
    }
    bool CreateMapping(const char*, uint32_t, PEMappingView& view) override
    {
        view = PEMappingView();
        return false;
    }
    void CloseMapping(PEMappingView& view) override { view = PEMappingView(); }
    PEModule LoadModule(const char* fileName) override
    {
        loads.push_back(fileName);
        auto it = m_libraries.find(fileName);
        if (it == m_libraries.end())
            return 0;
        m_loaded.push_back(it->first);
        return static_cast<PEModule>(m_loaded.size());   // 1-based index of the load
    }
    void* GetEntryPoint(PEModule module, const char* name) override
    {
        if (module == 0 || module > m_loaded.size())
            return nullptr;
        const Library& library = m_libraries[m_loaded[module - 1]];
        auto it = library.entries.find(name);
        return it == library.entries.end() ? nullptr : it->second;
    }
    void ReleaseModule(PEModule module) override
    {
        if (module != 0 && module <= m_loaded.size())
            released.push_back(m_loaded[module - 1]);
    }
    CString GetSetting(const char* section, const char* key, const char* defaultValue) override
    {
        reads.emplace_back(section, key);
        auto it = m_settings.find({section, key});
        return it == m_settings.end() ? CString(defaultValue) : CString(it->second.c_str());
    }
    CString AtomName(uint16_t) override { return CString(); }

private:
    PEEngineMessages m_messages;
    PEPlatform* m_previous;
    std::map<std::pair<std::string, std::string>, std::string> m_settings;
    std::map<std::string, Library> m_libraries;
    std::vector<std::string> m_loaded;
};
