// Handing a recording to the outside: saving the window's recording as an event file
// (optionally protected), and the replay export: numbered PNG frames of the full-size document
// written while the replay plays, and GIF frames collected then and written as an animation
// when it ends.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/MyStream.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventPlayback.h"
#include "files/gifAnimation.h"
#include "files/pngSavePool.h"
#include "events/eventData.h"
#include "events/paperRecorder.h"
#include "files/paperMessages.h"

namespace vg {

namespace fs = std::filesystem;

namespace {

// clang-format off
constexpr const char* kStrProtectQuery  = "イベントファイルの保護状態の確認に失敗しました";                  // 64987
// The number after each of these texts is the answer of saveProtectedEvents that makes
// exportEventDlg show it.
constexpr const char* kStrAlreadyProt   = "このイベントファイルはすでに保護されているため保存できません";    // 64988
constexpr const char* kStrProtectFailed = "イベントファイルの保護に失敗しました";                            // 64989
constexpr const char* kStrUnprotectFail = "重大な障害: イベントを非保護状態に戻すのに失敗しました";          // 64990
// clang-format on

// Rounds to the nearest integer, halves to the even one.
Integer roundEven(Single v) { return Integer(std::nearbyint(v)); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Helpers

bool exportFrameDue(Integer exportIndex, Cardinal p, Cardinal t, Integer n) {
  // Frame k is due once p * n / t exceeds k. With 1000 entries and 100 frames, position 9 gives 0
  // and nothing is due, position 10 gives 1 and frame 0 is due, and position 1000 allows frame 99
  // as the last.
  if (t == 0 || n <= 0) return false;
  return std::int64_t(exportIndex) < std::int64_t(p) * std::int64_t(n) / std::int64_t(t);
}

Integer exportFrameCount(Integer length, Integer fps) {
  if (length <= 0 || fps <= 0) return 0;
  // Seconds times frames a second: 10 at 15 makes 150. The product is formed in 64 bits and
  // limited to the largest Integer.
  const std::int64_t n = std::int64_t(length) * fps;
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : Integer(n);
}

Integer gifFrameLevel(const std::array<sSize, 5>& levels, Integer gifW, Integer gifH) {
  // Picks the level just before the first one that fits inside the GIF, so there are pixels to
  // spare for shrinking. With levels of 1600 x 1200, 800 x 600 and 400 x 300 and a GIF of 500 x
  // 400, level 2 fits and level 1 is used. The sizes must not grow from level to level.
  for (Integer i = 0; i < 4; ++i) {
    const sSize next = levels[std::size_t(i + 1)];
    if (next.x <= gifW && next.y <= gifH) return i;
  }
  return 4;
}

SGifPlacement gifPlacement(sSize frame, sSize gif) {
  SGifPlacement r;
  if (frame.x <= 0 || frame.y <= 0 || gif.x <= 0 || gif.y <= 0) return r;
  Single sx = Single(gif.x) / Single(frame.x);
  Single sy = Single(gif.y) / Single(frame.y);
  // Limiting the ratios to 1 means small frames are centred, not enlarged: 300 x 200 in 400 x 400
  // lands at left 50, top 100.
  if (sx > 1) sx = 1;
  if (sy > 1) sy = 1;
  if (sx == 1 && sy == 1) {
    r.width = frame.x;
    r.height = frame.y;
    r.top = (gif.y - frame.y) / 2;
    r.left = (gif.x - frame.x) / 2;
    return r;
  }
  r.scaled = true;
  // The tighter axis fills the GIF and the other is centred. 800 x 600 in 400 x 400 has ratios 0.5
  // and 0.667, so it becomes 400 x 300 at top 50. The lower limit of 1 keeps a very thin frame
  // from vanishing.
  if (sy > sx) {
    r.width = gif.x;
    r.height = std::max<Integer>(1, roundEven(Single(frame.y) * sx));
    r.top = roundEven((Single(gif.y) - Single(frame.y) * sx) * 0.5f);
    r.left = 0;
  } else {
    r.width = std::max<Integer>(1, roundEven(Single(frame.x) * sy));
    r.height = gif.y;
    r.left = roundEven((Single(gif.x) - Single(frame.x) * sy) * 0.5f);
    r.top = 0;
  }
  return r;
}

Integer gifFrameDelay(bool last, Integer fps) {
  // GIF delays are in hundredths of a second: the last frame stays for two seconds, and 15 frames
  // a second give 6 after the integer division.
  if (last) return 200;
  return fps > 0 ? 100 / fps : 100;
}

std::string exportFrameName(Integer index) {
  char s[24];
  // Index 0 gives 001.png; after 999 the number simply grows a digit.
  std::snprintf(s, sizeof s, "%.3d.png", index + 1);
  return s;
}

// ---------------------------------------------------------------------------------------
// Frames

std::string TEventPlayback::exportFolder() const {
  return FExportPath.empty() ? folderOfFile(eventPath) : FExportPath;
}

void TEventPlayback::exportFrameIfDue(bool dud) {
  if (paper() == nullptr) return;
  Cardinal position = 0, total = 0;
  if (dud) {
    // A legacy replay counts its entries.
    position = Cardinal(std::max<Integer>(FDudCount, 0));
    total = Cardinal(std::max<Integer>(EventPacket.m_eventNum, 0));
  } else {
    const CEventPlayer* player = eventPlayerOf(*paper());
    if (player == nullptr) return;
    position = player->playEventCnt;
    total = player->eventCnt;
  }
  const Integer n = exportFrameCount(FGIFLength, FGIFFPS);
  if (!exportFrameDue(FExportIndex, position, total, n)) return;
  exportPngFrame();
  collectGifFrame();
  // The index advances whether or not either writer produced anything, so PNG and GIF keep one
  // schedule, and a failed frame leaves a gap in the numbers instead of being tried again.
  ++FExportIndex;
}

void TEventPlayback::exportPngFrame() {
  const std::string folder = exportFolder();
  if (!folderExists(folder) || isEventProtected() || !FExportSerialImages) return;
  const std::string sub = buildFilePath(folder, getBareFileName(paper()->Filename()));
  std::error_code ec;
  if (!fs::is_directory(sub, ec) && !fs::create_directory(sub, ec)) return;
  const TTC* vram = paper()->VRAM();
  if (vram == nullptr || vram->Width() <= 0 || vram->Height() <= 0) return;
  // The saving thread gets a copy of its own, since the replay goes on painting the document.
  auto copy = std::make_unique<TMTC>(vram->Width(), vram->Height());
  if (copy->Width() != vram->Width()) return;
  const sBox all{0, 0, vram->Width(), vram->Height()};
  copy->copyAreaNC(vram, &all);
  TPNGSaveThread::shared().add(std::move(copy), buildFilePath(sub, exportFrameName(FExportIndex)),
                               paper()->PaperDPI());
}

void TEventPlayback::collectGifFrame() {
  if (isEventProtected() || !FExportGIFAnimation) return;
  TPaper& doc = *paper();
  std::array<sSize, 5> sizes{};
  for (Integer i = 0; i < 5; ++i) {
    const TTC* m = doc.MergedImage(i);
    // A missing level counts as 0 x 0, which fits any GIF, so gifFrameLevel stops at the level
    // before it.
    sizes[std::size_t(i)] = m != nullptr ? sSize{m->Width(), m->Height()} : sSize{0, 0};
  }
  const Integer level = gifFrameLevel(sizes, FGIFWidth, FGIFHeight);
  const TTC* src = doc.MergedImage(level);
  if (src == nullptr || src->Width() <= 0 || src->Height() <= 0) return;
  auto copy = std::make_unique<TMTC>(src->Width(), src->Height());
  const sBox all{0, 0, src->Width(), src->Height()};
  copy->copyAreaNC(src, &all);
  if (!doc.isVisCanvasColor()) copy->convert32to24(doc.CanvasColor());
  FFrameList.push_back(std::move(copy));
}

bool TEventPlayback::writeGifAnimation() {
  // The frames are taken out before the checks, so an early return drops them too and the next
  // export starts with an empty list.
  std::vector<std::unique_ptr<TMTC>> frames = std::move(FFrameList);
  FFrameList.clear();
  const std::string folder = exportFolder();
  if (isEventProtected() || !FExportGIFAnimation || !folderExists(folder) || frames.empty())
    return false;
  TGifAnimation gif(FGIFWidth, FGIFHeight, FLoopAnimation);
  if (!gif.valid() || exportFrameCount(FGIFLength, FGIFFPS) == 0) return false;
  const std::string file = buildFilePath(
      folder, getBareFileName(paper() != nullptr ? paper()->Filename() : eventPath) + ".gif");
  TMTC bitmap(FGIFWidth, FGIFHeight);
  TMTC work;
  const Integer n = Integer(frames.size());
  FHost.gifProgress(0, n, file);
  for (Integer i = 0; i < n; ++i) {
    const TMTC& frame = *frames[std::size_t(i)];
    FHost.gifProgress(i + 1, n, file);
    // One bitmap serves all the frames, so it is cleared to opaque black first; the black also
    // shows in the margins around a centred frame.
    bitmap.fillAll(0xFF000000);
    const SGifPlacement pl = gifPlacement({frame.Width(), frame.Height()}, {FGIFWidth, FGIFHeight});
    const TMTC* from = &frame;
    if (pl.scaled) {
      work.Resize(pl.width, pl.height);
      frame.FilterSmallenHQ(&work);
      from = &work;
    }
    // Blue, green and red of each pixel; alpha is dropped.
    for (Integer y = 0; y < pl.height; ++y) {
      const Integer ty = pl.top + y;
      if (ty < 0 || ty >= FGIFHeight) continue;
      const sBGRA* s = from->seekPixel(0, y);
      sBGRA* d = bitmap.seekPixel(0, ty);
      for (Integer x = 0; x < pl.width; ++x) {
        const Integer tx = pl.left + x;
        if (tx < 0 || tx >= FGIFWidth) continue;
        d[tx] = {s[x].b, s[x].g, s[x].r, 255};
      }
    }
    gif.addFrame(bitmap, gifFrameDelay(i == n - 1, FGIFFPS));
  }
  const bool ok = gif.save(file);
  FHost.gifProgress(n, 0, file);
  return ok;
}

// ---------------------------------------------------------------------------------------
// Saving the recording

Integer TEventPlayback::saveProtectedEvents(const std::string& path) {
  TPaper* doc = paper();
  CEventRecorder* rec = doc != nullptr ? eventRecorderOf(*doc) : nullptr;
  if (rec == nullptr) return 64987;
  // The flag goes both ways: true on entry only asks, and on return it tells whether the recording
  // was already protected. Such a recording is refused, so the clearing below cannot strip
  // protection that this method did not set.
  bool query = true;
  if (!rec->setEventProtect(true, query)) return 64987;
  if (query) return 64988;
  bool set = false;
  if (!rec->setEventProtect(true, set)) {
    bool clear = false;
    rec->setEventProtect(false, clear);
    return 64989;
  }
  bool saved = false;
  // The recording is protected only for the length of the save. An exception is swallowed here so
  // that the clearing below still runs.
  try {
    saved = saveEventFile(path, *rec, true, true, -1, -1);
  } catch (...) {
    saved = false;
  }
  bool clear = false;
  // A failed clearing outranks the result of the save; otherwise 0 is success and -1 a failed
  // write.
  if (!rec->setEventProtect(false, clear)) return 64990;
  return saved ? 0 : -1;
}

bool TEventPlayback::exportEventDlg(bool lock) {
  TPaper* doc = paper();
  if (doc == nullptr || !FWindow.canSaveEvent() || FWindow.FStroking) return false;
  const std::string own = doc->Filename();
  std::string name = getBareFileName(own).empty() ? std::string() : getBareFileName(own) + ".zv6";
  const SEventSaveFolders f = FHost.eventSaveFolders();
  const std::string ownFolder = fs::path(FWindow.filePath).parent_path().string();
  // Bit 1 prefers the window's own folder if it exists, then bit 2 the event folder; the load
  // folder is the fallback.
  std::string folder = (f.FileIODir & 1) != 0 && folderExists(ownFolder) ? ownFolder
                       : (f.FileIODir & 2) != 0                          ? f.eventPath
                                                                         : f.loadPath;
  bool protect = lock;
  if (!FHost.execSaveEventDialog(name, folder, protect)) return false;
  bool ok = false;
  if (protect) {
    const Integer r = saveProtectedEvents(name);
    switch (r) {
      case 64987:
        FHost.showWarning(kStrProtectQuery);
        return false;
      case 64988:
        FHost.showWarning(kStrAlreadyProt);
        return false;
      case 64989:
        FHost.showWarning(kStrProtectFailed);
        return false;
      case 64990:
        // The file may be written, but the recording stays protected: reported as failed.
        FHost.showWarning(kStrUnprotectFail);
        return false;
      default:
        ok = r == 0;
    }
  } else {
    CEventRecorder* rec = eventRecorderOf(*doc);
    ok = rec != nullptr && saveEventFile(name, *rec, true, true, -1, -1);
  }
  if (ok) FHost.storeEventFolder(folder);
  return ok;
}

}  // namespace vg
