/*
 * Fills one global map in which each glyph name owns a vector of pointers to component names.
 * Single-component entries come from rows that group many names under one component; ligatures and
 * signs follow with two or three components each. No component is itself a key, so one lookup
 * gives the final answer and nothing needs to be expanded again. The vectors belong to the map,
 * while the names they point to are constants that it never frees.
 */
#include "content/text/glyph_decomposition.h"

#include <initializer_list>

#include "fonts/glyph_names.h"

GlyphDecompositionMap GlobalGlyphDecompositions;

// The map stores plain pointers, so the vectors are deleted here one by one. This works only
// because no two entries share a vector.
GlyphDecompositionMap::~GlyphDecompositionMap() {
  HashMapCursor<StringHashMap<GlyphComponents*>> cursor(this);
  for (int more = cursor.First(); more; more = cursor.Next()) delete cursor.Value();
}

// The component pointers are stored as given, so the names must outlive the entry. The new vector
// is filled completely before the map is touched, and a failure on the way deletes just that
// vector.
bool GlyphDecompositionMap::Set(const String* key,
                                std::initializer_list<const String*> components) {
  // The argument is 1 for a single component and 2 for a longer list, including three-part ones
  // such as the ellipsis.
  auto* vector = new GlyphComponents(components.size() > 1 ? 2 : 1);
  if (vector == nullptr) return false;
  for (const String* c : components) {
    if (!vector->Push(c)) {
      delete vector;
      return false;
    }
  }
  // Fetched before Put, since afterwards the key leads to the new vector. It is deleted only once
  // Put has succeeded; for a new key it is null and the delete does nothing.
  GlyphComponents* old = Get(key);
  if (!Put(key, vector)) {
    delete vector;
    return false;
  }
  delete old;
  return true;
}

namespace {

bool built = false;

// One row of the table, written in reverse: the component first, then the names that become keys.
// The list does not own its array, which lives only as long as the row, so a row must not be kept
// after the build.
struct Single {
  const String& component;
  std::initializer_list<const String*> names;
};

}  // namespace

// Turns a bare glyph name into the address of its constant: G(Aacute) becomes &kGlyph_Aacute.
#define G(name) &kGlyph_##name

void BuildGlyphDecompositions() {
  if (built) return;
  built = true;
  GlyphDecompositionMap& map = GlobalGlyphDecompositions;
  const Single singles[] = {
      {kGlyph_A,
       {G(Aacute), G(Acircumflex), G(Adieresis), G(Agrave), G(Aring), G(Atilde), G(Amacron),
        G(Abreve), G(Aogonek)}},
      {kGlyph_C, {G(Ccedilla), G(Cacute), G(Ccircumflex), G(Ccaron)}},
      {kGlyph_E,
       {G(Eacute), G(Ecircumflex), G(Edieresis), G(Egrave), G(Emacron), G(Ebreve), G(Eogonek),
        G(Ecaron)}},
      {kGlyph_I,
       {G(Iacute), G(Icircumflex), G(Idieresis), G(Igrave), G(Itilde), G(Imacron), G(Ibreve),
        G(Iogonek)}},
      {kGlyph_L, {G(Lslash), G(Lacute), G(Lcedilla), G(Lcaron), G(Lstroke)}},
      {kGlyph_N, {G(Ntilde), G(Ncedilla), G(Ncaron), G(Nacute)}},
      {kGlyph_O,
       {G(Oacute), G(Ocircumflex), G(Odieresis), G(Ograve), G(Oslash), G(Otilde), G(Omacron),
        G(Obreve)}},
      {kGlyph_S, {G(Scaron), G(Sacute), G(Scircumflex), G(Scedilla)}},
      {kGlyph_U,
       {G(Uacute), G(Ucircumflex), G(Udieresis), G(Ugrave), G(Utilde), G(Umacron), G(Ubreve),
        G(Uring), G(Uogonek)}},
      {kGlyph_Y, {G(Yacute), G(Ydieresis), G(Ycircumflex)}},
      {kGlyph_Z, {G(Zcaron), G(Zacute)}},
      {kGlyph_a,
       {G(aacute), G(acircumflex), G(adieresis), G(agrave), G(aring), G(atilde), G(amacron),
        G(abreve), G(aogonek)}},
      {kGlyph_c, {G(ccedilla), G(cacute), G(ccircumflex), G(ccaron)}},
      {kGlyph_e,
       {G(eacute), G(ecircumflex), G(edieresis), G(egrave), G(emacron), G(ebreve), G(eogonek),
        G(ecaron)}},
      {kGlyph_i,
       {G(dotlessi), G(iacute), G(icircumflex), G(idieresis), G(igrave), G(itilde), G(imacron),
        G(ibreve), G(iogonek)}},
      {kGlyph_l, {G(lslash), G(lacute), G(lcedilla), G(lcaron), G(lstroke)}},
      {kGlyph_n, {G(ntilde), G(ncedilla), G(ncaron), G(nacute)}},
      {kGlyph_o,
       {G(oacute), G(ocircumflex), G(odieresis), G(ograve), G(oslash), G(otilde), G(omacron),
        G(obreve)}},
      {kGlyph_s, {G(scaron), G(sacute), G(scircumflex), G(scedilla)}},
      {kGlyph_u,
       {G(uacute), G(ucircumflex), G(udieresis), G(ugrave), G(utilde), G(umacron), G(ubreve),
        G(uring), G(uogonek)}},
      {kGlyph_y, {G(yacute), G(ycircumflex)}},
      {kGlyph_z, {G(zcaron), G(zacute)}},
      {kGlyph_minus, {G(emdash), G(endash), G(hyphen)}},
      {kGlyph_quotedblleft, {G(quotedblright)}},
      {kGlyph_D, {G(Dcaron), G(Dstroke)}},
      {kGlyph_d, {G(dcaron), G(dstroke)}},
      {kGlyph_G, {G(Gcircumflex), G(Gbreve), G(Gcedilla)}},
      {kGlyph_g, {G(gcircumflex), G(gbreve), G(gcedilla)}},
      {kGlyph_H, {G(Hcircumflex)}},
      {kGlyph_h, {G(hcircumflex)}},
      {kGlyph_J, {G(Jcircumflex)}},
      {kGlyph_j, {G(jcircumflex)}},
      {kGlyph_K, {G(Kcedilla)}},
      {kGlyph_k, {G(kcedilla)}},
      {kGlyph_R, {G(Racute), G(Rcedilla), G(Rcaron)}},
      {kGlyph_r, {G(racute), G(rcedilla), G(rcaron)}},
      {kGlyph_T, {G(Tcedilla), G(Tcaron), G(Tstroke)}},
      {kGlyph_t, {G(tcedilla), G(tcaron), G(tstroke)}},
      {kGlyph_W, {G(Wcircumflex)}},
      {kGlyph_w, {G(wcircumflex)}},
  };
  for (const Single& s : singles) {
    // Each name gets a vector of its own: Aacute and Agrave hold separate one-element vectors that
    // both point to kGlyph_A.
    for (const String* name : s.names) map.Set(name, {&s.component});
  }
  // Components stand in reading order, so AE yields A and then E.
  map.Set(G(AE), {G(A), G(E)});
  map.Set(G(OE), {G(O), G(E)});
  map.Set(G(ae), {G(a), G(e)});
  map.Set(G(oe), {G(o), G(e)});
  map.Set(G(fi), {G(f), G(i)});
  map.Set(G(fl), {G(f), G(l)});
  map.Set(G(IJ), {G(I), G(J)});
  map.Set(G(ij), {G(i), G(j)});
  // Signs spelled out by the letters a searcher types for them.
  map.Set(G(ellipsis), {G(period), G(period), G(period)});
  map.Set(G(registered), {G(parenleft), G(R), G(parenright)});
  map.Set(G(trademark), {G(T), G(M)});
}

#undef G
