#include "app/ntfsSeek.h"

namespace lorvane::app {

TForm1* Form1 = nullptr;

TForm1::TForm1() : Form(L"TForm1", L"TFORM1") {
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

void TForm1::SearchClick(Control&) {
  // The Scan command comes with the scan issue; until then the button does nothing.
}

void TForm1::FormCreate(Control&) {
  // The drive list is filled by the drive-selection issue; until then it stays empty.
}

void TForm1::ListView1Click(Control&) {
  // Choosing a drive comes with the drive-selection issue; until then a click does nothing.
}

void TForm1::Button1Click(Control&) {
  // The Locate command comes with its own issue; until then the button does nothing.
}

// Shows or hides the thank-you panel; docking puts it directly above
// Splitter2 and gives the text pane's height to it and back.
void TForm1::Button2Click(Control&) { Panel6->SetVisible(!Panel6->Visible()); }

void TForm1::ListView1DblClick(Control&) {
  // Choosing and scanning a drive comes with the drive-selection issue; until then a double-click does nothing.
}

}  // namespace lorvane::app
