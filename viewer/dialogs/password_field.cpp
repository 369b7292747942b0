/*
 * Overwrites the strings that held a password before they are emptied or destroyed.
 */
#include "viewer/dialogs/password_field.h"

#include "pdf/security/secure_wipe.h"

SecretText::~SecretText() { SecureWipe(&text_); }

void SecretText::Wipe() { SecureWipe(&text_); }

PasswordField::PasswordField(int x, int y, int width, int height, GWindow* parent)
    : GCEdit(x, y, width, height, parent, 0, 0) {}

int PasswordField::TakeText(SecretText* out) {
  if (out != nullptr) {
    out->Wipe();
    out->text_.Assign(shown_);
  }
  // Runs even without a receiver, and only after the copy, since it wipes shown_.
  Clear();
  return 1;
}

int PasswordField::Clear() {
  SecureWipe(&typed_);
  SecureWipe(&shown_);
  return SetText(String());
}
