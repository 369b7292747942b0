// The document view's progress indicator, made where the document
// controller's declarations are not seen.
#pragma once

class GCPanel;
class GWindow;
class ProgressCallback;

// The indicator with the viewer's margins (room at the right for the
// percent caption), and its callback; null when it cannot be made.
GCPanel* MakeViewProgressIndicator(GWindow* parent, ProgressCallback** callback);
