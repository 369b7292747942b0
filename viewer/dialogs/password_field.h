// The password field of the dialogs: an edit field in password mode whose
// text is taken out whole when it is read, so that the typed password stays
// nowhere in the dialog between attempts. What it held is overwritten, not
// only shortened.
//
//   SecretText password;
//   field->TakeText(&password);   // the field is empty again
//   controller->AuthenticateUser(password.Text());
//   // `password` is wiped when it goes out of scope
#pragma once

#include "controls/edit.h"
#include "foundation/string.h"

// A text that held a secret: overwritten when it goes.
class SecretText {
 public:
  SecretText() { text_.SetSecret(true); }
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  const String& Text() const { return text_; }
  // Overwrites the text and leaves it empty.
  void Wipe();

 private:
  friend class PasswordField;
  String text_;
};

class PasswordField : public GCEdit {
 public:
  // The dialogs' tables put it in password mode (SetPasswordMode).
  PasswordField(int x, int y, int width, int height, GWindow* parent);

  // Moves the field's text into `out` (replacing what it held, which is wiped)
  // and empties the field as Clear does; 1.
  int TakeText(SecretText* out);
  // Overwrites the field's texts and empties it (caret reset, repainted):
  // SetText's answer.
  int Clear();
};
