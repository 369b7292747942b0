/*
 * Default answers for drawables: usable, painting nothing, and yielding no copy.
 */
#include "device/drawable.h"

Drawable::~Drawable() = default;
int Drawable::IsValid() { return -1; }
int Drawable::Draw(const Point&, GDC&) { return -1; }
Drawable* Drawable::Clone() { return nullptr; }
