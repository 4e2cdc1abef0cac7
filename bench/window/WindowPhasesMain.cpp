// Times the phases of one Scan in the real window: the scan itself, writing
// the listing file, reading it back, giving it to the text pane and the
// pane's line count. Run under Wine by bench/run-window-bench.sh.
//
//   window-phases IMAGE [RUNS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/WindowTexts.h"
#include "app/ntfsSeek.h"
#include "base/Utf.h"
#include "forms/Application.h"
#include "platform/image/ImageVolumePlatform.h"
#include "platform/win32/ExecutablePath.h"
#include "platform/win32/FileIo.h"
#include "scanner/uSearchNTFS.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Seconds for each phase, in the order RunOnce fills them by position, then the pane's line count.
struct Phases {
  double scan, write, read, assign, count;
  std::size_t lines;
};

// Does one scan and display from start to end, each time stamp closing one phase and opening the
// next. The listing file is left for the end because the read phase needs it.
Phases RunOnce(lorvane::app::TForm1& form, lorvane::scanner::VolumePlatform& volumes) {
  using namespace lorvane;
  Phases p{};
  const auto t0 = Clock::now();
  auto list = std::make_unique<scanner::EntryList>();
  scanner::GetNtfsFileList(volumes, u'D', *list);
  const auto t1 = Clock::now();
  const std::u16string file = app::ListingFilePath(win32::ExecutablePath(), u'D');
  {
    win32::FileWriter writer(file);
    list->WriteListing(writer);
  }
  // Freed before t2, so releasing the entries counts towards writing and the list is gone when the
  // text is loaded.
  list.reset();
  const auto t2 = Clock::now();
  // Emptying the pane falls into the read phase, so the assignment phase times SetText alone.
  form.Memo1->Clear();
  const std::u16string text = DecodeUtf8File(win32::ReadWholeFile(file));
  const auto t3 = Clock::now();
  form.Memo1->SetText(text);
  const auto t4 = Clock::now();
  p.lines = form.Memo1->LineCount();
  const auto t5 = Clock::now();
  // After the last time stamp, so deleting is not measured.
  win32::DeleteFileAt(file);
  p = {Seconds(t0, t1), Seconds(t1, t2), Seconds(t2, t3), Seconds(t3, t4), Seconds(t4, t5), p.lines};
  return p;
}

// Takes a copy because it sorts. The vector must not be empty; for an even count this is the upper
// of the two middle values, so 4 runs give the third smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace lorvane;
  if (argc < 2) {
    std::fputs("usage: window-phases IMAGE [RUNS]\n", stderr);
    return 2;
  }
  // _wtoi gives 0 for text that is no number, which becomes one run, so Median has a value to
  // pick.
  const int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 3;
  auto images = std::make_shared<platform::image::ImageVolumePlatform>();
  // The letter must match the one RunOnce scans.
  images->MapDrive(u'D', std::filesystem::path(argv[1]));
  app::WindowServices services;
  services.volumes = images;
  services.logicalDrives = [] { return std::vector<std::u16string>{u"D:\\"}; };
  services.executablePath = [] { return win32::ExecutablePath(); };
  services.showMessage = [](std::u16string_view text) { std::fprintf(stderr, "%s\n", ToUtf8(text).c_str()); };

  forms::Application& application = forms::Application::Instance();
  application.Initialize();
  app::TForm1 form(services);
  form.Create();
  form.Show();
  // Handles the messages from creating and showing the window now, so that they do not fall into
  // the first run.
  application.ProcessMessages();

  std::vector<double> scan, write, read, assign, count;
  std::size_t lines = 0;
  for (int i = 0; i < runs; ++i) {
    const Phases p = RunOnce(form, *images);
    scan.push_back(p.scan);
    write.push_back(p.write);
    read.push_back(p.read);
    assign.push_back(p.assign);
    count.push_back(p.count);
    lines = p.lines;
  }
  // Each median is taken on its own, so the printed phases may come from different runs.
  const double assignMedian = Median(assign);
  std::printf("lines %zu, runs %d (medians, seconds)\n", lines, runs);
  std::printf("scan %.3f\nfile write %.3f\nfile read %.3f\npane assignment %.3f (%.1f us a line)\nline count %.3f\n",
              Median(scan), Median(write), Median(read), assignMedian,
              lines == 0 ? 0.0 : assignMedian * 1e6 / static_cast<double>(lines), Median(count));
  return 0;
}
