// The four information dialogs: About, Document Info, Font Info and Security
// Info. Here they stand as frames (window class, title, size, caption
// style); their controls come with the commands that fill them.
#pragma once

#include "viewer/dialogs/dialog_pattern.h"

class GWindow;
class ImageRenderer;

class AboutLayout : public GDialog {
 public:
  explicit AboutLayout(GWindow* owner);
  // Deletes the logo picture.
  ~AboutLayout() override;
  int CreateChildren() override { return 1; }
  // Deletes the logo picture; 1.
  int DestroyChildren() override;

 protected:
  ImageRenderer* logo_ = nullptr;  // owned
};

class LumenoDialogAbout : public AboutLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogAbout(GWindow* owner) : AboutLayout(owner) {}
};

class DocumentInfoLayout : public GDialog {
 public:
  explicit DocumentInfoLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }
};

class LumenoDialogDocumentInfo : public DocumentInfoLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogDocumentInfo(GWindow* owner) : DocumentInfoLayout(owner) {}
};

class FontInfoLayout : public GDialog {
 public:
  explicit FontInfoLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }
};

class LumenoDialogFontInfo : public FontInfoLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogFontInfo(GWindow* owner) : FontInfoLayout(owner) {}
};

class SecurityInfoLayout : public GDialog {
 public:
  explicit SecurityInfoLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }
};

class LumenoDialogSecurityInfo : public SecurityInfoLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogSecurityInfo(GWindow* owner) : SecurityInfoLayout(owner) {}
};
