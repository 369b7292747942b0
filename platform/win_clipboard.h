// The clipboard in the shape of the handheld system's API. Text is held once,
// as UTF-16, and offered whole in two formats, CF_UNICODETEXT and CF_TEXT, so
// that Unicode text placed by one reader arrives whole through either. Text
// placed as CF_TEXT is limited to what Windows-1252 can spell (any other
// character becomes '?', a surrogate pair one '?'). Both formats carry
// zero-terminated UTF-16 blocks, as the handheld system delivers them. Blocks
// are LocalAlloc blocks (platform/win_memory.h): SetClipboardData takes the
// caller's block over, and a block from GetClipboardData belongs to the
// clipboard and stays valid until the clipboard is closed. With a host clipboard plugged in
// (platform/system/clipboard_host.h) text is shared with the host's programs.
#pragma once

#include "platform/win_memory.h"
#include "platform/win_types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// Opens the clipboard for this program; FALSE (ERROR_ACCESS_DENIED) while it
// is open already. The host's current text is taken in on opening.
BOOL OpenClipboard(HWND owner);
// FALSE (ERROR_CLIPBOARD_NOT_OPEN) when it was not open. Changes made while it
// was open reach the host clipboard now.
BOOL CloseClipboard();
// Drops every format; the clipboard must be open.
BOOL EmptyClipboard();
// Places a block in a format and takes it over (the caller must not free it
// afterwards); answers the block, or null when the clipboard is not open, the
// block is not a live LocalAlloc block or null (rendering on request is not
// supported). On failure the block stays the caller's, who frees it. A text block is read up to its first zero unit or its end, and
// then replaces the text in both text formats. Other formats are kept as given.
HANDLE SetClipboardData(UINT format, HANDLE block);
// The block of a format while the clipboard is open, or null.
HANDLE GetClipboardData(UINT format);
// Whether a format has data; works with the clipboard closed as well.
BOOL IsClipboardFormatAvailable(UINT format);
