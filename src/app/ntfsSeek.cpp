/*
 * Carries a drive from selection to searchable text: a click in the drive list fills Edit1, a scan
 * takes its letter from there and puts the listing into Memo1, and a search looks through Memo1's
 * text. The handlers pass nothing to each other directly; the contents of the controls are their
 * shared state. A listing travels through a temporary file beside the executable, which is
 * written, closed, read back and then deleted.
 */
#include "app/ntfsSeek.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/WindowTexts.h"
#include "base/Utf.h"
#include "platform/win32/FileIo.h"
#include "scanner/EntryList.h"
#include "scanner/uSearchNTFS.h"

namespace lorvane::app {

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm1(SystemWindowServices()) {}

TForm1::TForm1(WindowServices services) : Form(L"TForm1", L"TFORM1"), services_(std::move(services)) {
  // The handlers use these pointers without a null test, so the controls they touch must be bound
  // before an event arrives.
  BindControl("Search", Search);
  BindControl("ListView1", ListView1);
  BindControl("Memo1", Memo1);
  BindControl("Panel1", Panel1);
  BindControl("Panel2", Panel2);
  BindControl("Edit2", Edit2);
  BindControl("Splitter1", Splitter1);
  BindControl("Panel3", Panel3);
  BindControl("Splitter2", Splitter2);
  BindControl("Button1", Button1);
  BindControl("Panel4", Panel4);
  BindControl("Panel5", Panel5);
  BindControl("Edit1", Edit1);
  BindControl("Button2", Button2);
  BindControl("Image1", Image1);
  BindControl("Image2", Image2);
  BindControl("Panel6", Panel6);
  BindControl("Label1", Label1);
  BindControl("Label2", Label2);
  BindControl("Label3", Label3);

  RegisterHandler("SearchClick", [this](Control& sender) { SearchClick(sender); });
  RegisterHandler("FormCreate", [this](Control& sender) { FormCreate(sender); });
  RegisterHandler("ListView1Click", [this](Control& sender) { ListView1Click(sender); });
  RegisterHandler("Button1Click", [this](Control& sender) { Button1Click(sender); });
  RegisterHandler("Button2Click", [this](Control& sender) { Button2Click(sender); });
  RegisterHandler("ListView1DblClick", [this](Control& sender) { ListView1DblClick(sender); });
}

namespace {

// Whatever way a scan ends, the Scan button works again, and a listing file
// the run created is not left beside the program.
class ScanRun {
 public:
  explicit ScanRun(forms::Button& search) : search_(search) { search_.SetEnabled(false); }
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;
  // Runs on an exception too. An empty path means that no file was created or that Deleted() has
  // already removed it.
  ~ScanRun() {
    if (!listingFile_.empty()) {
      win32::DeleteFileAt(listingFile_);
    }
    search_.SetEnabled(true);
  }
  void Created(std::u16string path) { listingFile_ = std::move(path); }
  void Deleted() {
    win32::DeleteFileAt(listingFile_);
    // Forgetting the path keeps the destructor from deleting the file a second time.
    listingFile_.clear();
  }

 private:
  forms::Button& search_;
  std::u16string listingFile_;
};

}  // namespace

void TForm1::SearchClick(Control&) {
  const std::u16string driveText = Edit1->Text();
  if (driveText.empty()) {
    return;
  }
  // Only the first character counts, so "D" and "D:\" scan the same drive.
  const char16_t letter = driveText.front();
  auto list = std::make_unique<scanner::EntryList>();
  ScanRun run(*Search);

  scanner::GetNtfsFileList(*services_.volumes, letter, *list);

  const std::u16string listingFile = ListingFilePath(services_.executablePath(), letter);
  {
    // The inner block ends the writer's life before the file is read back; on an exception the
    // writer is likewise destroyed before run deletes the file.
    win32::FileWriter writer(listingFile);
    // Recorded only once the writer exists: if its constructor throws, run has no path and deletes
    // nothing.
    run.Created(listingFile);
    list->WriteListing(writer);
    writer.Close();
  }
  // Frees the entries before the whole file is loaded, so that the list and the text need not be
  // in memory together.
  list.reset();

  Memo1->Clear();
  Memo1->SetText(DecodeUtf8File(win32::ReadWholeFile(listingFile)));
  // The count is of the memo's lines, not of the list's entries.
  Label3->SetText(CountLabelText(letter, Memo1->LineCount()));
  run.Deleted();
}

void TForm1::FormCreate(Control&) {
  const std::vector<std::u16string> drives = services_.logicalDrives();
  ListView1->Clear();
  for (const std::u16string& drive : drives) {
    ListView1->Add(drive);
  }
}

void TForm1::ListView1Click(Control&) {
  const std::optional<std::size_t> selected = ListView1->Selected();
  if (ListView1->SelectedCount() == 0 || !selected) {
    return;
  }
  std::u16string drive = ListView1->Caption(*selected).substr(0, 1);
  drive.append(u":\\");
  Edit1->SetText(drive);
  Memo1->Clear();
  Label3->SetText(kCountResetText);
  Label2->SetText(u"");
}

void TForm1::Button1Click(Control&) {
  Memo1->SetWordWrap(false);
  if (Memo1->LineCount() == 0) {
    return;
  }
  const std::u16string searchText = Edit2->Text();
  const std::size_t position = FindFirst(Memo1->Text(), searchText);
  // Zero covers both an absent text and an empty search box, so both lead to the same message.
  if (position == 0) {
    services_.showMessage(kNotFoundText);
    Edit2->SetText(u"");
    Edit2->SetFocus();
    return;
  }
  const std::size_t line = Memo1->LineFromChar(position - 1);
  Memo1->Select(position - 1, searchText.size());
  Memo1->SetFocus();
  Label2->SetText(LocatedLineText(searchText, line + 1));
}

// Shows or hides the thank-you panel; docking puts it directly above
// Splitter2 and gives the text pane's height to it and back.
void TForm1::Button2Click(Control&) { Panel6->SetVisible(!Panel6->Visible()); }

void TForm1::ListView1DblClick(Control& Sender) {
  // Without a selection ListView1Click would leave Edit1 alone, and the scan would run on whatever
  // drive it still held.
  if (ListView1->SelectedCount() == 0) {
    return;
  }
  // Must come first, since SearchClick takes the drive letter from the Edit1 text set here.
  ListView1Click(Sender);
  SearchClick(Sender);
}

}  // namespace lorvane::app
