#pragma once
// The main window: its controls, built from the layout description TFORM1,
// and its event handlers.
#include "app/WindowServices.h"
#include "forms/Button.h"
#include "forms/Edit.h"
#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/Label.h"
#include "forms/ListView.h"
#include "forms/Memo.h"
#include "forms/Panel.h"
#include "forms/Splitter.h"

namespace lorvane::app {

using forms::Control;

class TForm1 : public forms::Form {
 public:
  // The program's window, on the system's own services.
  TForm1();
  // The same window on other services (the tests' NTFS images).
  explicit TForm1(WindowServices services);

  forms::Button* Search = nullptr;
  forms::ListView* ListView1 = nullptr;
  forms::Memo* Memo1 = nullptr;
  forms::Panel* Panel1 = nullptr;
  forms::Panel* Panel2 = nullptr;
  forms::Edit* Edit2 = nullptr;
  forms::Splitter* Splitter1 = nullptr;
  forms::Panel* Panel3 = nullptr;
  forms::Splitter* Splitter2 = nullptr;
  forms::Button* Button1 = nullptr;
  forms::Panel* Panel4 = nullptr;
  forms::Panel* Panel5 = nullptr;
  forms::Edit* Edit1 = nullptr;
  forms::Button* Button2 = nullptr;
  forms::Image* Image1 = nullptr;
  forms::Image* Image2 = nullptr;
  forms::Panel* Panel6 = nullptr;
  forms::Label* Label1 = nullptr;
  forms::Label* Label2 = nullptr;
  forms::Label* Label3 = nullptr;

  void SearchClick(Control& Sender);
  void FormCreate(Control& Sender);
  void ListView1Click(Control& Sender);
  void Button1Click(Control& Sender);
  void Button2Click(Control& Sender);
  void ListView1DblClick(Control& Sender);

 private:
  WindowServices services_;
};

// The one main window, from its creation to the end of the process.
extern TForm1* Form1;

}  // namespace lorvane::app
