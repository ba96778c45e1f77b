// The file downloader against the demo site: URL checks, the event codes of
// every outcome, the request on the wire, and stopping a stalled download.
#include "app/file_downloader.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "tests/app/update_test_util.h"
#include "tests/support/test_support.h"

namespace {

struct Event {
  int code;
  DWORD first;
  DWORD second;
};

// Collects a download's events; `done` is set by the final one.
struct EventLog {
  std::mutex mutex;
  std::vector<Event> events;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~EventLog() { CloseHandle(done); }

  static void Record(int code, DWORD first, DWORD second, void* context) {
    auto* log = static_cast<EventLog*>(context);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->events.push_back({code, first, second});
    if (code == 0 || code == 2 || code == 3 || code == 7 || code == 8) SetEvent(log->done);
  }
  std::vector<Event> Snapshot() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }
  bool Has(int code) {
    for (const Event& e : Snapshot()) {
      if (e.code == code) return true;
    }
    return false;
  }
};

class FileDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(0, UpdateDemoSite().Port()) << "the demo site did not start";
    UpdateDemoSite().ClearLog();
    folder_ = MakeScratchFolder("file-downloader");
  }
  std::wstring folder_;
};

std::string SetupBytes() {
  CFileDownloader downloader;
  EventLog log;
  const std::wstring path = MakeScratchFolder("file-downloader-reference") + L"\\setup.bin";
  if (!downloader.Setup(UpdateSiteUrl(L"/tavo/tavoSetup.exe").c_str(), path.c_str(), EventLog::Record, &log) ||
      !downloader.Begin() || WaitForSingleObject(log.done, 60000) != WAIT_OBJECT_0) {
    return std::string();
  }
  downloader.Stop();
  return ReadFileBytes(path);
}

}  // namespace

TEST_F(FileDownloaderTest, SetupRefusesWhatCannotBeFetched) {
  CFileDownloader downloader;
  const std::wstring path = folder_ + L"\\out.bin";
  const std::wstring url = UpdateSiteUrl(L"/tavo/tavoSetup.exe");
  const std::wstring longUrl = L"http://127.0.0.1/" + std::wstring(2085 - 17, L'a');
  const std::wstring longestUrl = L"http://127.0.0.1/" + std::wstring(2084 - 17, L'a');
  const std::wstring longestPathUrl = L"http://127.0.0.1/" + std::wstring(2046, L'a');
  const std::wstring longPath = L"C:\\" + std::wstring(257, L'p');
  const std::wstring longestPath = longPath.substr(0, 259);
  const struct {
    const char* name;
    const wchar_t* url;
    const wchar_t* path;
    bool ok;
  } cases[] = {
      {"plain", url.c_str(), path.c_str(), true},
      {"no url", nullptr, path.c_str(), false},
      {"no path", url.c_str(), nullptr, false},
      {"url of 2085", longUrl.c_str(), path.c_str(), false},
      {"url path beyond 2047", longestUrl.c_str(), path.c_str(), false},
      {"url path of 2047", longestPathUrl.c_str(), path.c_str(), true},
      {"path of 260", url.c_str(), longPath.c_str(), false},
      {"path of 259", url.c_str(), longestPath.c_str(), true},
      {"not a url", L"no url here", path.c_str(), false},
      {"empty url", L"", path.c_str(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.ok, downloader.Setup(c.url, c.path, EventLog::Record, nullptr)) << c.name;
    EXPECT_EQ(c.ok, downloader.ready()) << c.name;
  }
  EXPECT_FALSE(downloader.Begin()) << "not ready after a refused set-up";
}

TEST_F(FileDownloaderTest, SetupSplitsTheCanonicalUrl) {
  CFileDownloader downloader;
  ASSERT_TRUE(downloader.Setup(L"http://user:secret@127.0.0.1:8123/tavo/a b.exe?n=1&v=1,0,0,35",
                               (folder_ + L"\\x").c_str(), EventLog::Record, nullptr));
  EXPECT_EQ(L"127.0.0.1", downloader.hostName());
  EXPECT_EQ(L"/tavo/a%20b.exe?n=1&v=1,0,0,35", downloader.urlPath());
  EXPECT_EQ(L"user", downloader.userName());
  EXPECT_EQ(L"secret", downloader.password());
  EXPECT_EQ(8123, downloader.port());
  EXPECT_EQ(INTERNET_SCHEME_HTTP, downloader.scheme());
}

TEST_F(FileDownloaderTest, EachOutcomeEndsWithItsCode) {
  const std::string setup = SetupBytes();
  ASSERT_EQ(65536u, setup.size());
  const struct {
    const char* name;
    std::wstring path;  // on the demo site
    bool badFile;
    int finalCode;
    DWORD announced;  // the value of code 4
    size_t fileSize;
  } cases[] = {
      {"whole file", L"/tavo/tavoSetup.exe?n=1", false, 7, 65536, 65536},
      {"no content length", L"/fault/chunked/tavo/tavoSetup.exe", false, 7, 0, 65536},
      {"empty body", L"/fault/zero/tavo/tavoSetup.exe", false, 7, 0, 0},
      {"short body", L"/fault/short/tavo/tavoSetup.exe", false, 8, 131072, 65536},
      {"closed midway", L"/fault/closemid/tavo/tavoSetup.exe", false, 8, 65536, 32768},
      {"not found", L"/tavo/missing.exe", false, 3, 0, 0},
      {"file cannot open", L"/tavo/tavoSetup.exe", true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EventLog log;
    CFileDownloader downloader;
    const std::wstring path = c.badFile ? folder_ + L"\\no such folder\\out.bin" : folder_ + L"\\out.bin";
    ASSERT_TRUE(downloader.Setup(UpdateSiteUrl(c.path).c_str(), path.c_str(), EventLog::Record, &log)) << c.name;
    ASSERT_TRUE(downloader.Begin()) << c.name;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.done, 60000)) << c.name;
    EXPECT_TRUE(downloader.Stop()) << c.name;
    const std::vector<Event> events = log.Snapshot();
    ASSERT_FALSE(events.empty()) << c.name;
    EXPECT_EQ(c.finalCode, events.back().code) << c.name;
    if (c.finalCode == 7 || c.finalCode == 8) {
      // 1, 4, 5, then 6 per block with the running total, then the end.
      ASSERT_GE(events.size(), 4u) << c.name;
      EXPECT_EQ(1, events[0].code) << c.name;
      EXPECT_EQ(4, events[1].code) << c.name;
      EXPECT_EQ(c.announced, events[1].first) << c.name;
      EXPECT_EQ(5, events[2].code) << c.name;
      DWORD total = 0;
      for (size_t i = 3; i + 1 < events.size(); ++i) {
        ASSERT_EQ(6, events[i].code) << c.name;
        EXPECT_GT(events[i].first, total) << c.name;
        EXPECT_LE(events[i].first - total, 2048u) << c.name << ": blocks of at most 2048 bytes";
        EXPECT_EQ(c.announced, events[i].second) << c.name;
        total = events[i].first;
      }
      EXPECT_EQ(c.fileSize, total) << c.name;
      const std::string bytes = ReadFileBytes(path);
      EXPECT_EQ(c.fileSize, bytes.size()) << c.name;
      EXPECT_EQ(setup.substr(0, bytes.size()), bytes) << c.name;
    } else if (c.finalCode == 3) {
      ASSERT_EQ(2u, events.size()) << c.name;
      EXPECT_EQ(1, events[0].code) << c.name;
    } else {
      EXPECT_EQ(1u, events.size()) << c.name;
    }
  }
}

TEST_F(FileDownloaderTest, AsksWithHttp10AndTheQueryString) {
  EventLog log;
  CFileDownloader downloader;
  const std::wstring path = folder_ + L"\\out.bin";
  ASSERT_TRUE(downloader.Setup(UpdateSiteUrl(L"/tavo/tavoSetup.exe?n=2&v=1,0,0,35").c_str(), path.c_str(),
                               EventLog::Record, &log));
  ASSERT_TRUE(downloader.Begin());
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.done, 60000));
  downloader.Stop();
  EXPECT_EQ("GET /tavo/tavoSetup.exe?n=2&v=1,0,0,35 HTTP/1.0\n", UpdateDemoSite().RequestLog());
}

TEST_F(FileDownloaderTest, UnreachableServerFailsToBegin) {
  CFileDownloader downloader;
  EventLog log;
  // Port 1 on this machine: nothing listens there.
  ASSERT_TRUE(downloader.Setup(L"http://127.0.0.1:1/tavo/tavoSetup.exe", (folder_ + L"\\out.bin").c_str(),
                               EventLog::Record, &log));
  EXPECT_FALSE(downloader.Begin());
  EXPECT_FALSE(downloader.running());
  EXPECT_TRUE(log.Snapshot().empty());
}

TEST_F(FileDownloaderTest, StopCutsOffAStalledDownloadAndSilencesIt) {
  // Each request step gives up after 2 s: a thread that the closed handles
  // do not free (Wine's WinINet) ends by then, and must still stay silent.
  ScopedEnvironment timeout(L"TAVORA_HTTP_TIMEOUT_MS", L"2000");
  const struct {
    const char* name;
    std::wstring path;
    int lastSeen;  // the event that shows the download is stuck where meant
  } cases[] = {
      {"no answer", L"/fault/hang/tavo/tavoSetup.exe", 1},
      {"stalled body", L"/fault/stall/tavo/tavoSetup.exe", 6},
  };
  for (const auto& c : cases) {
    UpdateDemoSite().ClearLog();
    EventLog stalled;
    CFileDownloader downloader;
    ASSERT_TRUE(downloader.Setup(UpdateSiteUrl(c.path).c_str(), (folder_ + L"\\stalled.bin").c_str(),
                                 EventLog::Record, &stalled));
    ASSERT_TRUE(downloader.Begin()) << c.name;
    ASSERT_TRUE(PumpUntil([&] { return stalled.Has(c.lastSeen) && !UpdateDemoSite().RequestLog().empty(); }, 30000))
        << c.name;
    downloader.Stop(0);
    EXPECT_FALSE(downloader.running()) << c.name;
    const size_t seen = stalled.Snapshot().size();

    // The next download on the same downloader hears nothing of the old one.
    EventLog next;
    ASSERT_TRUE(downloader.Setup(UpdateSiteUrl(L"/tavo/tavoSetup.exe").c_str(), (folder_ + L"\\next.bin").c_str(),
                                 EventLog::Record, &next));
    ASSERT_TRUE(downloader.Begin()) << c.name;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(next.done, 60000)) << c.name;
    EXPECT_TRUE(downloader.Stop()) << c.name;
    EXPECT_EQ(7, next.Snapshot().back().code) << c.name;
    // Past the old request's time-out its thread has given up, unheard.
    PumpUntil([] { return false; }, 3000);
    EXPECT_EQ(seen, stalled.Snapshot().size()) << c.name << ": no event after Stop";
    EXPECT_NE(WAIT_OBJECT_0, WaitForSingleObject(stalled.done, 0)) << c.name;
  }
}

TEST_F(FileDownloaderTest, FailedWriteIsAFailedDownload) {
  // A pipe whose reader has gone: the file opens, every write fails.
  const std::wstring pipeName = L"\\\\.\\pipe\\tavora-downloader-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 16, 16,
                                       0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
  EventLog log;
  CFileDownloader downloader;
  ASSERT_TRUE(downloader.Setup(UpdateSiteUrl(L"/tavo/tavoSetup.exe").c_str(), pipeName.c_str(), EventLog::Record,
                               &log));
  ASSERT_TRUE(downloader.Begin());
  ASSERT_TRUE(PumpUntil([&] { return log.Has(1) || log.Has(0); }, 30000));
  CloseHandle(pipe);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.done, 60000));
  downloader.Stop();
  const std::vector<Event> events = log.Snapshot();
  EXPECT_EQ(1, events.front().code) << "the pipe opened as the target file";
  EXPECT_EQ(8, events.back().code);
}
