/*
 * Holds the per-language tables of the thirteen progress step names and turns a step number into a
 * progress message. getDvorexProgressMsgTable picks a table by language, getDvorexStepName looks a
 * step up in it with a range check, getDvorexStepEncoding names the encoding that table's bytes
 * are in, and makeDvorexStepMessage joins all three into a CMessage. reportDvorexStep is the
 * reporting entry point: it skips callbacks marked with DropsStepMessages, keeping the result of
 * that check per thread by the callback's dynamic type.
 */
#include "common/DvorexProgressMsg.h"

#include <typeinfo>

#include "common/LanguageEncoding.h"

namespace PEMB {

// clang-format off
const char* const _DvorexProgressMsg[DVOREX_STEP_COUNT] = {
    "LOAD DATA CACHE",
    "PREPROCESSING",
    "EXTRACTION",
    "FORCING",
    "TYPING",
    "GROUPING",
    "INDEXING",
    "GETVIEW",
    "REPOSITORY INDEX",
    "SCORING",
    "CONCEPT MAP INDEX",
    "DICTIONARY COMPILATION",
    "TLA COMPILATION",
};

// Every table keeps the English step order, since one step number indexes them all alike.
const char* const _DvorexProgressMsg_FR[DVOREX_STEP_COUNT] = {
    "Chargement des donn\351es",
    "Pr\351-traitement",
    "Extraction",
    "Ajout des termes forc\351s",
    "Typage",
    "Regroupement",
    "Indexation",
    "Obtention d'une partie des r\351sultats",
    "Cr\351ation des index",
    "Affectation des documents dans les categories",
    "Cr\351ation des liens entre concepts",
    "Compilation du dictionnaire",
    "Compilation du TLA",
};

const char* const _DvorexProgressMsg_DE[DVOREX_STEP_COUNT] = {
    "DATENCACHE LADEN",
    "VORVERARBEITUNG",
    "EXTRAKTION",
    "FORCIEREN",
    "TYPISIEREN",
    "GRUPPIEREN",
    "INDIZIEREN",
    "ANSICHTSABRUF",
    "REPOSITORY-INDEX",
    "SCORING",
    "KONZEPTKARTENINDEX",
    "W\326RTERBUCHKOMPILIERUNG",
    "TLA-KOMPILATION",
};

const char* const _DvorexProgressMsg_ES[DVOREX_STEP_COUNT] = {
    "CARGAR CACH\311 DE DATOS",
    "PREPROCESANDO",
    "EXTRACCI\323N",
    "FORZANDO",
    "ESCRIBIENDO",
    "AGRUPANDO",
    "INDEXANDO",
    "OBTENER VISTA",
    "\315NDICE DE REPOSITORIO",
    "PUNTUANDO",
    "\315NDICE DE MAPA DE CONCEPTOS",
    "COMPILACI\323N DE DICCIONARIO",
    "COMPILACI\323N TLA",
};

const char* const _DvorexProgressMsg_IT[DVOREX_STEP_COUNT] = {
    "CARICA CACHE DATI",
    "PRE-ELABORAZIONE",
    "ESTRAZIONE",
    "FORZATURA",
    "DIGITAZIONE",
    "RAGGRUPPAMENTO",
    "INDICIZZAZIONE",
    "GETVIEW",
    "INDICE REPOSITORY",
    "CALCOLO DEL PUNTEGGIO",
    "INDICE MAPPA CONCETTUALE",
    "COMPILAZIONE DEL DIZIONARIO",
    "COMPILAZIONE TLA",
};

// Shift_JIS bytes.
const char* const _DvorexProgressMsg_JA[DVOREX_STEP_COUNT] = {
    "\203f\201[\203^\202\314\216\346\202\350\215\236\202\335",
    "\221O\217\210\227\235",
    "\222\212\217o",
    "\213\255\220\247\214\352\202\314\222\307\211\301",
    "\203^\203C\203v\202\314\216\257\225\312",
    "\215\304\203O\203\213\201[\203v\211\273",
    "\203C\203\223\203f\203N\203Z\201[\203V\203\207\203\223",
    "\214\213\211\312\202\314\216\346\223\276",
    "\203C\203\223\203f\203b\203N\203X\202\314\215\354\220\254",
    "\203J\203e\203S\203\212\202\326\202\314\203h\203L\203\205\203\201\203\223\203g\202\314\212\204\202\350\223\226\202\304",
    "CONCEPT MAP INDEX",
    "\216\253\217\221\202\314\203R\203\223\203p\203C\203\213",
    "TLA \203R\203\223\203p\203C\203\213",
};
// clang-format on

const char* const* getDvorexProgressMsgTable(int language) {
  // Only five language values have a table of their own; any other value falls to English, so the
  // result is never null.
  switch (language) {
    case LANG_FRENCH:
      return _DvorexProgressMsg_FR;
    case LANG_GERMAN:
      return _DvorexProgressMsg_DE;
    case LANG_SPANISH:
      return _DvorexProgressMsg_ES;
    case LANG_ITALIAN:
      return _DvorexProgressMsg_IT;
    case LANG_JAPANESE:
      return _DvorexProgressMsg_JA;
    default:
      return _DvorexProgressMsg;
  }
}

const char* getDvorexStepName(int language, int step) {
  // The range is checked before any table is picked, so a bad step never indexes past the 13
  // entries; step 13 or -1 gives the empty text.
  if (step < 0 || step >= DVOREX_STEP_COUNT) return "";
  return getDvorexProgressMsgTable(language)[step];
}

const char* getDvorexStepEncoding(int language) {
  // Must agree with the table choice above: only the Japanese table is Shift_JIS, and every other
  // language, the English fallback included, is read as windows-1252.
  return language == LANG_JAPANESE ? "shift_jis" : "windows-1252";
}

CMessage makeDvorexStepMessage(int step, int percentage, int language) {
  // The id is not range-checked, so an out-of-range step still gets id 1900 + step, with an empty
  // name; step 12 gives id 1912.
  return CMessage(DVOREX_STEP_BASE_ID + step, getDvorexStepName(language, step), percentage,
                  getDvorexStepEncoding(language));
}

DropsStepMessages::~DropsStepMessages() {}

void reportDvorexStep(ICallback& callback, int step, int percentage) {
  // The answer depends on the callback's class alone, and the cast across
  // the hierarchy costs more than the rest of a dropped message: the last
  // class seen keeps its answer.
  thread_local const std::type_info* lastClass = nullptr;
  // Being per thread, the cache needs no lock; a thread's first call, with lastClass null, always
  // runs the cast.
  thread_local bool lastDrops = false;
  const std::type_info& type = typeid(callback);
  // A change of dynamic type runs the cast again, so two callback classes used in turn on one
  // thread are cast on every call.
  if (&type != lastClass) {
    // A cross-cast from ICallback to the marker: it succeeds only when the callback's most-derived
    // object also derives from DropsStepMessages.
    lastDrops = dynamic_cast<DropsStepMessages*>(&callback) != nullptr;
    lastClass = &type;
  }
  if (lastDrops) return;
  // The language is read from the callback at each call rather than kept with its class, so a
  // callback whose language changes gets names in the new language.
  callback.reportMessage(makeDvorexStepMessage(step, percentage, callback.language));
}

}  // namespace PEMB
