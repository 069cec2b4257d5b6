// Render and viewer mode as the program runs them: the program is started without a display
// on a small recording and its exit code, result files, markers and the code written to the
// "w" descriptor are checked.
#include "app/renderRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/bmpFile.h"
#include "events/eventReplayFixture.h"
#include "support/legacyDud.h"
#include "support/tempFiles.h"

extern char** environ;

namespace vg::app {
namespace {

using vg::test::fileBytes;

namespace fs = std::filesystem;

struct RenderRun : ::testing::Test {
  vg::test::EventHooks hooks;
  std::string dir;
  void SetUp() override {
    dir = vg::test::tempPath("render_run");
    fs::remove_all(dir);
    fs::create_directories(dir + "/home");
    fs::create_directories(dir + "/rt");
    fs::permissions(dir + "/rt", fs::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A recording of two strokes on 48 x 32.
  std::string record(const std::string& name) {
    vg::test::ReplayDoc d(48, 32);
    d.brush(vg::test::brushOf(0, 5.0f));
    d.draw(4, 6, 16);
    d.draw(10, 18, 16);
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(saveEventFile(path, d.rec(), true, true, -1, -1));
    return path;
  }

  // Runs the program with no display; its exit code (-1 when it did not end in time). With
  // cwd it runs in that folder; its standard error goes to dir/stderr.txt.
  int run(const std::vector<std::string>& args, int keepFd = -1, const std::string& cwd = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string v = *e;
      if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
          v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("HOME=", 0) == 0 ||
          v.rfind("XDG_", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("HOME=" + dir + "/home");
    env.push_back("XDG_CONFIG_HOME=" + dir + "/home/cfg");
    env.push_back("XDG_RUNTIME_DIR=" + dir + "/rt");
    std::vector<char*> envp, argv;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string prog = VG_PROGRAM_PATH;
    argv.push_back(prog.data());
    std::vector<std::string> a = args;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    (void)keepFd;  // inherited: opened without close-on-exec
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    const std::string errPath = dir + "/stderr.txt";
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  // The lines of the last run's standard error that the program wrote about the run.
  std::vector<std::string> failureLines() const {
    std::vector<std::string> lines;
    std::ifstream in(dir + "/stderr.txt");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("verdigrain: ", 0) == 0) lines.push_back(line);
    return lines;
  }
};

TEST_F(RenderRun, HeadlessRenderWritesResultsAndNotifiesThePipe) {
  const std::string rec = record("paint.zv6");
  const std::string out = dir + "/out";
  fs::create_directory(out);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int code = run({"-render", "-bmp", "-jpg:90", "-png", "-txt", "-o:" + out,
                        "-w:" + std::to_string(fds[1]), rec},
                       fds[1]);
  ::close(fds[1]);
  EXPECT_EQ(code, 8);
  for (const char* ext : {".bmp", ".jpg", ".png", ".txt", ".zv6"})
    EXPECT_TRUE(fs::exists(out + "/paint" + ext)) << ext;
  unsigned char b[8] = {};
  ASSERT_EQ(::read(fds[0], b, 8), 8);
  ::close(fds[0]);
  EXPECT_EQ(b[0], 8);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(b[i], 0) << i;
}

// Relative paths are the caller's: the recording and the "o" folder, which is made when
// missing. Each failure says in one line on stderr which file and why; a success says nothing.
TEST_F(RenderRun, RelativePathsAreTheCallersAndFailuresSayWhy) {
  const std::string work = dir + "/work";
  fs::create_directories(work);
  record("work/rec.zv6");
  EXPECT_EQ(run({"-render", "-png", "-txt", "-o:out/sub", "rec.zv6"}, -1, work), 8);
  EXPECT_TRUE(fs::exists(work + "/out/sub/rec.png"));
  EXPECT_TRUE(fs::exists(work + "/out/sub/rec.txt"));
  EXPECT_TRUE(failureLines().empty());

  struct Case {
    std::string file;
    const char* reason;
  };
  { std::ofstream(work + "/junk.zv6") << "not a recording"; }
  ASSERT_TRUE(saveBitmap(TMTC(4, 4), work + "/picture.bmp", 72));
  for (const Case& c : {Case{"missing.zv6", "no such file"}, Case{"picture.bmp", "not a recording"},
                        Case{"junk.zv6", "could not be played"}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(run({"-render", "-png", "-o:out", c.file}, -1, work), 10);
    const std::vector<std::string> lines = failureLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(work + "/" + c.file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("code 10"), std::string::npos) << lines[0];
  }
}

TEST_F(RenderRun, FailuresLeaveOneMarkerBesideTheRecording) {
  // A missing file: 10 and its ".bad" marker beside it.
  EXPECT_EQ(run({"-render", "-png", dir + "/missing.zv6"}), 10);
  EXPECT_TRUE(fs::exists(dir + "/missing.bad"));
  // Not an event file, and a second file that fails too: one marker only.
  { std::ofstream(dir + "/junk.zv6") << "not a recording"; }
  EXPECT_EQ(run({"-render", dir + "/junk.zv6", dir + "/other.zv6"}), 10);
  EXPECT_TRUE(fs::exists(dir + "/junk.bad"));
  EXPECT_FALSE(fs::exists(dir + "/other.bad"));
}

TEST_F(RenderRun, WithoutOutputFolderResultsSitBesideTheUnchangedInput) {
  const std::string rec = record("scene.zv6");
  const std::vector<Byte> before = fileBytes(rec);
  EXPECT_EQ(run({"-render", "-png", "-txt", rec}), 8);
  EXPECT_TRUE(fs::exists(dir + "/scene.png"));
  EXPECT_TRUE(fs::exists(dir + "/scene.txt"));
  EXPECT_TRUE(fileBytes(rec) == before);
}

TEST_F(RenderRun, ViewerWaitsAndSavesNoCopy) {
  const std::string rec = record("view.zv6");
  const std::string out = dir + "/out";
  fs::create_directory(out);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(run({"-viewer", "-t:1", "-o:" + out, rec}), 8);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_FALSE(fs::exists(out + "/view.zv6"));
}

TEST_F(RenderRun, ExportDialogPreferenceDoesNotStopARender) {
  const std::string rec = record("dialog.zv6");
  // The preference is on by default (a fresh profile).
  EXPECT_EQ(run({"-render", "-png", rec}), 8);
  // A render run that starts no replay ends with 10.
  EXPECT_EQ(run({"-render", "-png"}), 10);
}

TEST_F(RenderRun, UnwritableOutputEndsWithNine) {
  // A folder nothing can be written into (not even by root): every result fails, the run
  // reports it with 9.
  const std::string rec = record("locked.zv6");
  EXPECT_EQ(run({"-render", "-bmp", "-o:/proc/vg-render-out", rec}), 9);
}

TEST_F(RenderRun, AnUnknownSwitchBeforeRenderShowsNoBox) {
  // Read before -render was seen, it would have opened a box that nobody can close.
  const std::string rec = record("switch.zv6");
  EXPECT_EQ(run({"-nonsense", "-render", "-png", rec}), 8);
  EXPECT_TRUE(fs::exists(dir + "/switch.png"));
}

TEST_F(RenderRun, AFileSizeLimitIsAFailedResult) {
  // Past the limit a write fails (EFBIG) and the run ends with 9; the signal the kernel sends
  // with it must not end the program.
  const std::string rec = record("limited.zv6");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int code = run({"-render", "-bmp", rec});
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(code, 9);
}

// A legacy recording of `entries` entries (strokes and paper colours) on 40 x 30.
std::string legacyRecording(const std::string& path, int entries) {
  vg::test::DudWriter w;
  w.create(40, 30);
  vg::test::DudPen pen;
  pen.r = 220;
  pen.width = 3 * 256;
  for (int i = 0; w.entries < entries - 1; ++i) {
    if (i % 3 == 0)
      w.paperColor(Byte(240 - i), 240, 250);
    else
      w.stroke(Word(i % 5), pen, vg::test::dudRun(2 + i % 30, 2 + i % 20, 1, 1, 8));
  }
  w.end();
  EXPECT_TRUE(w.save(path));
  return path;
}

TEST_F(RenderRun, LegacyRecordingRendersWithAProtectedCopyThatOnlyViewersPlay) {
  const std::string rec = legacyRecording(dir + "/old.dud", 60);
  const std::string out = dir + "/out";
  EXPECT_EQ(run({"-render", "-bmp", "-png", "-txt", "-o:" + out, rec}), 8);
  for (const char* ext : {".bmp", ".png", ".txt", ".dud"})
    EXPECT_TRUE(fs::exists(out + "/old" + ext)) << ext;
  TEventPacket copy;
  TEventChecker c;
  bool prot = false;
  ASSERT_TRUE(copy.LoadFromFile(out + "/old.dud", c, prot));
  EXPECT_TRUE(prot);
  EXPECT_EQ(copy.m_eventNum, 60);
  // The protected copy: a render ends with 11 and its marker, a viewer plays it.
  const std::string again = dir + "/again";
  EXPECT_EQ(run({"-render", "-png", "-o:" + again, out + "/old.dud"}), 11);
  EXPECT_TRUE(fs::exists(again + "/old.prt"));
  EXPECT_FALSE(fs::exists(again + "/old.png"));
  EXPECT_EQ(run({"-viewer", "-png", "-o:" + dir + "/view", out + "/old.dud"}), 8);
  EXPECT_TRUE(fs::exists(dir + "/view/old.png"));
  // Too short to be protected: the images, but 9.
  const std::string shortRec = legacyRecording(dir + "/short.dud", 20);
  EXPECT_EQ(run({"-render", "-png", "-o:" + out, shortRec}), 9);
  EXPECT_TRUE(fs::exists(out + "/short.png"));
  EXPECT_FALSE(fs::exists(out + "/short.dud"));
}

TEST_F(RenderRun, LegacyRecordingThatFailsEndsWithTenAndItsMarker) {
  vg::test::DudWriter w;
  w.create(40, 30).stroke(0, {}, vg::test::dudRun(1, 1, 1, 1, 4)).two(276, 0, 99).end();
  ASSERT_TRUE(w.save(dir + "/bad.dud"));
  EXPECT_EQ(run({"-render", "-png", dir + "/bad.dud"}), 10);
  EXPECT_TRUE(fs::exists(dir + "/bad.bad"));
  EXPECT_FALSE(fs::exists(dir + "/bad.png"));
  EXPECT_EQ(failureLines().size(), 1u);
}

}  // namespace
}  // namespace vg::app
