// The text commands of pdfprobe: a page's captured lines of words, and the
// hits of a search on it.
#pragma once

class PdfDocument;

// text PAGE: one "line" row per line, then one row per word with its box.
// 0 done, 1 bad arguments (with a message), 2 the page cannot be rendered.
int TextCommand(PdfDocument* document, char** args);

// find PAGE WORD [MODE]: one row per hit with its box. MODE 0 (default) any
// place, case ignored; 1 any place, case kept; 2 whole words, case ignored;
// 3 whole words, case kept. Same results as TextCommand.
int FindCommand(PdfDocument* document, char** args);
