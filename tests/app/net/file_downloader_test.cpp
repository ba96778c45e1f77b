// The file downloader against the demo site: URL checks, the event codes of
// every outcome, the request on the wire, and stopping a stalled download.
#include "app/net/file_downloader.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "skin/resources/text_encoding.h"
#include "tests/app/update/update_test_util.h"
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
    if (code == 0 || code == 2 || code == 3 || code == 7 || code == 8 || code == 9) SetEvent(log->done);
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

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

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
      {"file url", L"file:///C:/windows/win.ini", path.c_str(), false},
      {"https url", L"https://127.0.0.1/tavo/tavoSetup.exe", path.c_str(), false},
      {"ftp url", L"ftp://127.0.0.1/tavo/tavoSetup.exe", path.c_str(), false},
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
  const unsigned long long none = CFileDownloader::kNoByteLimit;
  const struct {
    const char* name;
    std::wstring path;  // on the demo site
    bool badFile;
    unsigned long long maxBytes;
    int finalCode;
    DWORD announced;  // the value of code 4
    size_t bodySize;  // what the progress events count (at most, for an endless body)
  } cases[] = {
      {"whole file", L"/tavo/tavoSetup.exe?n=1", false, none, 7, 65536, 65536},
      {"no content length", L"/fault/chunked/tavo/tavoSetup.exe", false, none, 7, 0, 65536},
      {"empty body", L"/fault/zero/tavo/tavoSetup.exe", false, none, 7, 0, 0},
      {"exactly the byte limit", L"/tavo/tavoSetup.exe", false, 65536, 7, 65536, 65536},
      {"announced over the limit", L"/tavo/tavoSetup.exe", false, 65535, 9, 0, 0},
      {"announced 4 GB", L"/fault/hugelen/tavo/tavoSetup.exe", false, 1u << 20, 9, 0, 0},
      {"endless body", L"/fault/endless/tavo/tavoSetup.exe", false, 100000, 9, 0, 100000},
      {"unannounced over the limit", L"/fault/chunked/tavo/tavoSetup.exe", false, 65535, 9, 0, 65535},
      {"short body", L"/fault/short/tavo/tavoSetup.exe", false, none, 8, 131072, 65536},
      {"closed midway", L"/fault/closemid/tavo/tavoSetup.exe", false, none, 8, 65536, 32768},
      {"not found", L"/tavo/missing.exe", false, none, 3, 0, 0},
      {"redirect to another host", L"/fault/offsite/tavo/tavoSetup.exe", false, none, 3, 0, 0},
      {"file cannot open", L"/tavo/tavoSetup.exe", true, none, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EventLog log;
    CFileDownloader downloader;
    const std::wstring path = c.badFile ? folder_ + L"\\no such folder\\out.bin"
                                        : folder_ + L"\\out-" + Utf8ToWide(c.name) + L".bin";
    ASSERT_TRUE(downloader.Setup(UpdateSiteUrl(c.path).c_str(), path.c_str(), EventLog::Record, &log, c.maxBytes))
        << c.name;
    ASSERT_TRUE(downloader.Begin()) << c.name;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.done, 60000)) << c.name;
    EXPECT_TRUE(downloader.Stop()) << c.name;
    const std::vector<Event> events = log.Snapshot();
    ASSERT_FALSE(events.empty()) << c.name;
    EXPECT_EQ(c.finalCode, events.back().code) << c.name;
    EXPECT_EQ(c.finalCode == 7, FileExists(path)) << c.name << ": only a whole download leaves a file";
    if (events.size() > 2) {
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
      if (c.finalCode == 9) {
        EXPECT_LE(total, c.bodySize) << c.name;
        EXPECT_GT(total + 2048, c.bodySize) << c.name;
      } else {
        EXPECT_EQ(c.bodySize, total) << c.name;
      }
      if (c.finalCode == 7) {
        EXPECT_EQ(setup.substr(0, c.bodySize), ReadFileBytes(path)) << c.name;
      }
    } else if (c.finalCode != 0) {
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

// A refused connection ends at once; a server that trickles ends at the
// download's deadline. Neither leaves a file.
TEST_F(FileDownloaderTest, DownloadsThatCannotFinishEndInTime) {
  ScopedEnvironment deadline(L"TAVORA_DOWNLOAD_DEADLINE_MS", L"2000");
  const struct {
    std::wstring url;
    int finalCode;
    DWORD fromMs, toMs;
  } cases[] = {{L"http://127.0.0.1:1/tavo/tavoSetup.exe", 2, 0, 1000},  // nothing listens on port 1
               {UpdateSiteUrl(L"/fault/drip/tavo/tavoSetup.exe"), 8, 1900, 4000},
               {UpdateSiteUrl(L"/fault/slowhead/tavo/tavoSetup.exe"), 2, 1900, 4000}};
  for (const auto& c : cases) {
    EventLog log;
    CFileDownloader downloader;
    const std::wstring path = folder_ + L"\\slow.bin";
    ASSERT_TRUE(downloader.Setup(c.url.c_str(), path.c_str(), EventLog::Record, &log));
    const DWORD start = GetTickCount();
    ASSERT_TRUE(downloader.Begin());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.done, c.toMs)) << c.finalCode;
    EXPECT_GE(GetTickCount() - start, c.fromMs) << c.finalCode;
    EXPECT_TRUE(downloader.Stop());
    EXPECT_EQ(1, log.Snapshot().front().code);
    EXPECT_EQ(c.finalCode, log.Snapshot().back().code);
    EXPECT_FALSE(FileExists(path)) << c.finalCode;
  }
}

TEST_F(FileDownloaderTest, StopEndsAStalledDownloadAtOnceAndSilencesIt) {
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
    const std::wstring next = folder_ + L"\\next-" + Utf8ToWide(c.name) + L".bin";
    ASSERT_TRUE(downloader.Setup(UpdateSiteUrl(c.path).c_str(), (folder_ + L"\\stalled.bin").c_str(), EventLog::Record,
                                 &stalled));
    ASSERT_TRUE(downloader.Begin()) << c.name;
    ASSERT_TRUE(PumpUntil([&] { return stalled.Has(c.lastSeen) && !UpdateDemoSite().RequestLog().empty(); }, 30000))
        << c.name;
    // The thread is waiting on the server (30 s a step): it ends all the same.
    EXPECT_TRUE(downloader.Stop(1000)) << c.name;
    EXPECT_FALSE(downloader.running()) << c.name;
    EXPECT_FALSE(FileExists(folder_ + L"\\stalled.bin")) << c.name;
    const size_t seen = stalled.Snapshot().size();

    // The next download on the same downloader hears nothing of the old one.
    EventLog nextLog;
    ASSERT_TRUE(
        downloader.Setup(UpdateSiteUrl(L"/tavo/tavoSetup.exe").c_str(), next.c_str(), EventLog::Record, &nextLog));
    ASSERT_TRUE(downloader.Begin()) << c.name;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(nextLog.done, 60000)) << c.name;
    EXPECT_TRUE(downloader.Stop()) << c.name;
    EXPECT_EQ(7, nextLog.Snapshot().back().code) << c.name;
    EXPECT_EQ(seen, stalled.Snapshot().size()) << c.name << ": no event after Stop";
    EXPECT_NE(WAIT_OBJECT_0, WaitForSingleObject(stalled.done, 0)) << c.name;
  }
}

// A download makes a new file: a name that is taken, by a file or by a link
// to one, fails at once and nothing is written through it.
TEST_F(FileDownloaderTest, NeverWritesThroughANameThatExists) {
  const std::wstring victim = folder_ + L"\\victim.txt";
  ASSERT_TRUE(WriteFileBytes(victim, "the user's own file"));
  const std::wstring existing = folder_ + L"\\existing.bin";
  ASSERT_TRUE(WriteFileBytes(existing, "kept"));
  // A link as a program of the user would plant it: a file system link
  // (made by the system's own ln; Wine neither waits for nor reports on a
  // Unix program, so its result is waited for).
  const std::wstring link = folder_ + L"\\link.bin";
  const wchar_t kLn[] = L"Z:\\bin\\ln";
  RunProcess(std::wstring(kLn) + L" -s \"" + Utf8ToWide(UnixPath(victim)) + L"\" \"" + Utf8ToWide(UnixPath(link)) + L"\"",
             30000, kLn);
  ASSERT_TRUE(PumpUntil([&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000));
  const struct {
    const char* name;
    std::wstring path;
    std::wstring kept;
    std::string bytes;
  } cases[] = {{"an existing file", existing, existing, "kept"},
               {"a link to the user's file", link, victim, "the user's own file"}};
  for (const auto& c : cases) {
    EventLog log;
    CFileDownloader downloader;
    ASSERT_TRUE(downloader.Setup(UpdateSiteUrl(L"/tavo/tavoSetup.exe").c_str(), c.path.c_str(), EventLog::Record, &log))
        << c.name;
    ASSERT_TRUE(downloader.Begin()) << c.name;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(log.done, 60000)) << c.name;
    downloader.Stop();
    EXPECT_EQ(0, log.Snapshot().back().code) << c.name;
    EXPECT_EQ(c.bytes, ReadFileBytes(c.kept)) << c.name;
  }
}
