// French phrases of three to five words: the number of the nouns around a
// linking word ("de", "du", "des", "d'", "à", often with an article) varies,
// and the linking word changes to match.
//
// W is the word list being varied; S a copy taken when a procedure starts.
// Exchanging position k swaps Wk and Sk, so exchanging twice restores both.
// Where a step says "when X, exchange k; emit", only the exchange depends on
// X.
#include "Extractor/src/normalisation/Flexion.h"
#include "common/UAlphab.h"
#include "common/WordUtil.h"

// "\340" is a grave in windows-1252.

namespace PEMB {

namespace {

// Single-byte a-grave, the linking word "à"; kALa is the same followed by " la".
const char kA[] = "\340";
const char kALa[] = "\340 la";

// The five linking words recognised in phrases of three to five words; "de la", "de l'" and "d'un"
// count by their first word only.
bool isLinking(const std::string& word) {
  return word == "des" || word == "de" || word == kA || word == "du" || word == "d'";
}

// Gives '\0' for an empty word, so the vowel tests can run on it.
char firstLetter(const std::string& word) { return word.empty() ? '\0' : word[0]; }

// Swaps W and S at the positions [from, to).
void exchange(std::vector<std::string>& w, std::vector<std::string>& s, std::size_t from,
              std::size_t to) {
  // Positions before from, and from to onward, are untouched; when from equals to, nothing is
  // swapped.
  for (std::size_t k = from; k < to; ++k) UPermut(w[k], s[k]);
}

}  // namespace

// Three words with a linking word in the middle. The "du" case returns at once; otherwise both
// nouns are toggled first, and the later emits mix toggled and original nouns by exchanging with
// s.
void Flexion::flexFr3Mot(std::vector<std::string>& w) {
  const UAlphab* alphabet = UAlphabFactory::getAlphab();
  const auto toggle = [&](std::size_t k) { return PlurielSingulierFr(w[k], minLength); };
  // The copy is taken before any toggle, so s keeps the original nouns once w holds the toggled
  // ones.
  std::vector<std::string> s = w;
  const auto exch = [&](std::size_t k) { UPermut(w[k], s[k]); };

  // "moteur du bateau": after the calls with "du" and "d'un" for the phrase and then for
  // "moteurs", the linking word becomes "des" and "bateaux" is toggled in. This emits "moteurs des
  // bateaux" and then, with the first noun toggled back, "moteur des bateaux".
  if (w[1] == "du") {
    RemplirVect(w, 1, "du", "d'un", "", "");
    if (toggle(0)) RemplirVect(w, 1, "du", "d'un", "", "");
    w[1] = "des";
    toggle(2);
    RemplirVect(w);
    if (toggle(0)) RemplirVect(w);
    return;
  }

  // The linking word is kept before the toggles, and f1 and f3 record whether each noun actually
  // changed.
  std::string m = w[1];
  toggle(0);
  toggle(2);
  const bool f1 = w[0] != s[0];
  const bool f3 = w[2] != s[2];
  if (m == "de") {
    // A plural noun after "de": emit with "des" and the original noun, then also with the first
    // noun restored. Both exchanges and "de" are then undone, so the shared tail starts from the
    // toggled nouns.
    if (UAlphab::isPluriel(s[2])) {
      w[1] = "des";
      exch(2);
      RemplirVect(w);
      exch(0);
      RemplirVect(w);
      exch(0);
      exch(2);
      w[1] = "de";
    } else {
      // A singular noun after "de": the second stage of the tail uses "des".
      s[1] = "des";
    }
  } else if (m == "d'") {
    // s gets "des" for the tail. When the original third word was plural it is swapped back in
    // first, then one emit comes before and one after exchanging both nouns.
    s[1] = "des";
    if (UAlphab::isPluriel(s[2])) exch(2);
    RemplirVect(w);
    exch(2);
    exch(0);
    RemplirVect(w);
    exch(2);
    exch(0);
  } else if (m == "des" && !alphabet->isVoyelle(firstLetter(w[2]))) {
    RemplirVect(s, 1, "des", "de", "", "");
    if (f3) exch(2);
    RemplirVect(s, 1, "de", "du", "d'un", "");
    if (f1) {
      exch(0);
      RemplirVect(s, 1, "de", "du", "d'un", "");
      exch(2);
      RemplirVect(s, 1, "des", "de", "", "");
    }
    return;
  } else if (m == "des") {
    // Before a vowel, t takes "de l'" and the toggled third noun, first with the original and then
    // with the toggled first noun; s then takes "d'" with the first noun in each number.
    std::vector<std::string> t = s;
    t[1] = "de l'";
    t[2] = w[2];
    RemplirVect(t);
    t[0] = w[0];
    RemplirVect(t);
    s[1] = "d'";
    RemplirVect(s);
    exch(0);
    RemplirVect(s);
    exch(0);
  } else {
    // Any other middle word clears m, which sends the phrase to a single emit with all three words
    // toggled.
    m.clear();
  }

  if (m.empty()) {
    toggle(1);
    RemplirVect(w);
    return;
  }
  // Shared tail for "de", "d'" and "des" before a vowel: emit with the third noun restored, then
  // with the middle word from s and the toggled third noun, then with the first noun restored as
  // well.
  if (f3) {
    exch(2);
    RemplirVect(w);
    exch(2);
  }
  w[1] = s[1];
  if (f3) RemplirVect(w);
  if (f1) {
    exch(0);
    RemplirVect(w);
  }
}

// Dispatches four words on the shape of words 1 and 2; shapes not matched here that do not start
// with "d'" go to flexFr4MotGlobal.
void Flexion::flexFr4Mot(std::vector<std::string>& w) {
  const auto toggle = [&](std::size_t k) { return PlurielSingulierFr(w[k], minLength); };
  const auto emitAt2 = [&](const std::string& a, const std::string& b) {
    RemplirVect(w, 1, a, b, "", "");
  };

  if (w[1] == "d'" && w[2] == "une") {
    // "d'une" becomes "des" with the article cleared; p is "d'" before a vowel and "de" otherwise,
    // and each later step toggles one noun and emits.
    w[1] = "des";
    w[2].clear();
    const std::string p = UAlphabFactory::getAlphab()->EstVoyelle(firstLetter(w[3])) ? "d'" : "de";
    emitAt2(p, "d'une");
    toggle(3);
    emitAt2(p, "des");
    // A first noun that does not change ends the procedure.
    if (!toggle(0)) return;
    emitAt2(p, "des");
    toggle(3);
    emitAt2(p, "d'une");
  } else if (w[1] == "de" && w[2] == "la") {
    // The article is cleared, and the last noun is toggled only after both numbers of the first
    // noun have been emitted; a toggle that does not apply stops further emits.
    w[2].clear();
    RemplirVect(w, 1, "de la", "de", "d'une", "");
    if (!toggle(0)) return;
    RemplirVect(w, 1, "de la", "de", "d'une", "");
    if (!toggle(3)) return;
    emitAt2("de", "des");
    toggle(0);
    emitAt2("de", "des");
  } else if ((w[1] == "de" && w[2] == "l'") || (w[1] == "d'" && w[2] == "un")) {
    // The article goes: "de l'" or "d'un" in the singular, "des" in the plural.
    const bool definite = w[1] == "de";
    // The pair of strings passed with each emit, matching the article in the original phrase.
    const std::string first = definite ? "de l'" : "d'un";
    const std::string second = definite ? "d'" : "du";
    w[1] = "des";
    w[2].clear();
    emitAt2(first, second);
    if (toggle(3)) RemplirVect(w);
    if (!toggle(0)) return;
    RemplirVect(w);
    if (!toggle(3)) return;
    emitAt2(first, second);
  } else if (w[1] != "d'") {
    flexFr4MotGlobal(w);
  } else {
    emitAt2("de l'", "d'");
    if (toggle(0)) emitAt2("de l'", "d'");
    // Both toggles are stored in variables so the second runs even when the first applies.
    const bool third = toggle(2);
    const bool fourth = toggle(3);
    if (third || fourth) emitAt2("des", "d'");
    if (toggle(0)) emitAt2("des", "d'");
  }
}

// Five words: an indefinite article at position 2, linking words at positions 1 and 3, or the
// general procedure followed by the "à un" case.
void Flexion::flexFr5Mot(std::vector<std::string>& w) {
  const auto toggle = [&](std::size_t k) { return PlurielSingulierFr(w[k], minLength); };
  std::vector<std::string> s = w;

  if (w[2] == "une" || (w[1] == "d'" && w[2] == "un")) {
    // p depends on the first letter of the noun after the article, and q is the original article
    // with its elision; word 2 is then cleared.
    const std::string p = UAlphabFactory::getAlphab()->EstVoyelle(firstLetter(w[3])) ? "d'" : "de";
    const std::string q = w[2] == "une" ? "d'une" : "d'un";
    w[1] = "des";
    w[2].clear();
    RemplirVect(w, 1, p, q, "", "");
    toggle(3);
    toggle(4);
    RemplirVect(w, 1, p, "des", "", "");
    if (!toggle(0)) return;
    RemplirVect(w, 1, p, "des", "", "");
    toggle(3);
    toggle(4);
    RemplirVect(w, 1, p, q, "", "");
  } else if (isLinking(w[1]) && isLinking(w[3])) {
    // Two linked nouns: the first three words, then the last noun on its own.
    flexFr3Mot(w);
    if (s[3] == "d'" || s[3] == "de") {
      // Only when the second linking word is "d'" or "de": the last noun is toggled, then the
      // first as well, each followed by an emit.
      PlurielSingulierFr(s[4], minLength);
      RemplirVect(s);
      PlurielSingulierFr(s[0], minLength);
      RemplirVect(s);
    }
  } else {
    flexFr4MotGlobal(w);
    // flexFr4MotGlobal changes w, so the original phrase is restored from s before the "à un"
    // check.
    w = s;
    if (w[2] == kA && w[3] == "un") {
      // "à un" becomes "aux" with the article cleared; the last noun is toggled first, then the
      // first two words.
      w[2] = "aux";
      w[3].clear();
      toggle(4);
      RemplirVect(w);
      toggle(0);
      toggle(1);
      RemplirVect(w);
    }
  }
}

// Works for four or five words, with n as the word count; s is the snapshot that the exchanges
// swap against.
void Flexion::flexFr4MotGlobal(std::vector<std::string>& w) {
  const auto toggle = [&](std::size_t k) { return PlurielSingulierFr(w[k], minLength); };
  const std::size_t n = w.size();
  std::vector<std::string> s = w;
  const auto exch = [&](std::size_t from, std::size_t to) { exchange(w, s, from, to); };

  // "à la" becomes "aux" with the article cleared. The last noun is toggled and toggled back, and
  // the sequence repeats only when the first noun changes.
  if (w[1] == kA && w[2] == "la") {
    w[1] = "aux";
    w[2].clear();
    RemplirVect(w, 1, kALa, "de", "de la", "d'une");
    toggle(3);
    RemplirVect(w);
    toggle(3);
    if (!toggle(0)) return;
    RemplirVect(w, 1, kALa, "de", "de la", "d'une");
    toggle(3);
    RemplirVect(w);
    return;
  }
  if (w[1] == "du") {
    RemplirVect(w, 1, "du", "d'un", "", "");
    if (toggle(0)) RemplirVect(w, 1, "du", "d'un", "", "");
    // Both toggles run before the test; when neither noun after "du" changes, no "des" form is
    // emitted.
    const bool third = toggle(2);
    const bool fourth = toggle(3);
    if (!third && !fourth) return;
    w[1] = "des";
    RemplirVect(w);
    if (toggle(0)) RemplirVect(w);
    return;
  }
  if (w[1] == "des") {
    // Emits with "de", then with the nouns after it toggled, then with the first noun toggled too.
    // exch(2, 4) puts the original words at positions 2 and 3 back before the final "des" emit.
    w[1] = "de";
    RemplirVect(w);
    toggle(2);
    toggle(3);
    RemplirVect(w);
    toggle(0);
    RemplirVect(w);
    exch(2, 4);
    RemplirVect(w);
    w[1] = "des";
    RemplirVect(w);
    return;
  }
  if (w[1] == "de" && w[2] != "la") {
    // The two orders differ mainly in whether the "des" or the "de" form comes first, chosen by
    // the number of the original last word.
    if (UAlphab::isPluriel(s[n - 1])) {
      w[1] = "des";
      RemplirVect(w);
      toggle(2);
      toggle(3);
      w[1] = "de";
      RemplirVect(w);
      toggle(0);
      RemplirVect(w);
      exch(2, 4);
      RemplirVect(w);
      w[1] = "des";
      RemplirVect(w);
    } else {
      toggle(2);
      toggle(3);
      RemplirVect(w);
      w[1] = "des";
      RemplirVect(w);
      toggle(0);
      RemplirVect(w);
      w[1] = "de";
      RemplirVect(w);
      exch(2, 4);
      RemplirVect(w);
    }
    return;
  }

  // The linking word at position p (0-based here); with none, p is 0 and
  // no word lies before it.
  const std::size_t p = isLinking(w[1]) ? 1 : isLinking(w[2]) ? 2 : 0;
  // Every word except the one at p is toggled; before and after record whether anything changed on
  // each side.
  for (std::size_t k = 0; k < p; ++k) toggle(k);
  for (std::size_t k = p + 1; k < n; ++k) toggle(k);
  bool before = false;
  for (std::size_t k = 0; k < p; ++k) before = before || w[k] != s[k];
  bool after = false;
  for (std::size_t k = p + 1; k < n; ++k) after = after || w[k] != s[k];
  std::string m = w[p];
  // Taken from s, so it describes the original last word.
  const bool lastPlural = UAlphab::isPluriel(s[n - 1]);

  // No linking word: m is cleared, and the final step toggles word 0 as well, so every word is
  // toggled in the single emit.
  if (p == 0) {
    m.clear();
  } else if (m == "des") {
    s[p] = "de";
  } else if (m == "du") {
    s[p] = "des";
  } else if (m == "de" || m == kA) {
    // For "de" before a singular last word and without "la", an extra emit has the words before p
    // restored.
    if (m == "de" && !lastPlural && s[p + 1] != "la") {
      exch(0, p);
      RemplirVect(w);
      exch(0, p);
    }
    if (s[p + 1] == "la" || s[p + 1] == "l'") {
      if (m == kA) {
        // "à" before "la" becomes "à la" at p, with p + 1 cleared, while s gets "aux" and an empty
        // article.
        w[p] = std::string(kA) + " " + s[p + 1];
        w[p + 1].clear();
        s[p] = "aux";
        s[p + 1].clear();
      } else {
        s[p] = "des";
        w[p + 1].clear();
        s[p + 1].clear();
      }
    } else if (m == "de") {
      s[p] = "des";
      if (lastPlural) exch(p, p + 1);
    }
  } else if (m == "d'") {
    // s gets "des" for the tail. When the last original word was plural the words after p are
    // swapped first, then one emit comes before and one after exchanging both sides.
    s[p] = "des";
    if (lastPlural) exch(p + 1, n);
    RemplirVect(w);
    exch(p + 1, n);
    exch(0, p);
    RemplirVect(w);
    exch(p + 1, n);
    exch(0, p);
  } else {
    // Any other word at p clears m.
    m.clear();
  }

  if (m.empty()) {
    toggle(p);
    RemplirVect(w);
    return;
  }
  // Shared tail as in flexFr3Mot, applied to the ranges before and after p.
  if (after) {
    exch(p + 1, n);
    RemplirVect(w);
    exch(p + 1, n);
  }
  w[p] = s[p];
  if (after) RemplirVect(w);
  if (before) {
    exch(0, p);
    RemplirVect(w);
  }
}

}  // namespace PEMB
