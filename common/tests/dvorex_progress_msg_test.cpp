/*
 * Tests the per-language DVOREX step-name tables and the progress messages built from them.
 * getDvorexStepName picks a table by interface language and returns its 8-bit text.
 * makeDvorexStepMessage puts that name, converted to UTF-8, into a progress CMessage whose ID is
 * 1900 plus the step. reportDvorexStep sends that message to an ICallback unless the callback also
 * derives from DropsStepMessages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CMessage.h"
#include "common/DvorexProgressMsg.h"
#include "common/ICallback.h"
#include "common/LanguageEncoding.h"
#include "testsupport/RecordingCallback.h"

namespace {

TEST(StepNamesTest, TablePerLanguage) {
  EXPECT_STREQ(PEMB::getDvorexStepName(0, 12), "TLA COMPILATION");
  EXPECT_STREQ(PEMB::getDvorexStepName(2, 0), "LOAD DATA CACHE");
  // The escape stands for one byte at or above 0x80, since the tables hold 8-bit text, not UTF-8.
  EXPECT_STREQ(PEMB::getDvorexStepName(1, 0), "Chargement des donn\351es");
  EXPECT_STREQ(PEMB::getDvorexStepName(4, 11), "W\xD6RTERBUCHKOMPILIERUNG");
  EXPECT_STREQ(PEMB::getDvorexStepName(5, 8), "\xCDNDICE DE REPOSITORIO");
  EXPECT_STREQ(PEMB::getDvorexStepName(10, 9), "CALCOLO DEL PUNTEGGIO");
  EXPECT_STREQ(PEMB::getDvorexStepName(12, 10), "CONCEPT MAP INDEX");
  // Languages without a table of their own, including the out-of-range -1 and 99, share the
  // English table.
  for (int language : {0, 2, 3, 6, 7, 8, 9, 11, 13, -1, 99})
    EXPECT_EQ(PEMB::getDvorexProgressMsgTable(language), PEMB::_DvorexProgressMsg) << language;
  // Steps outside 0-12 give an empty string, not null.
  EXPECT_STREQ(PEMB::getDvorexStepName(2, -1), "");
  EXPECT_STREQ(PEMB::getDvorexStepName(2, 13), "");
  EXPECT_STREQ(PEMB::getDvorexStepEncoding(12), "shift_jis");
  EXPECT_STREQ(PEMB::getDvorexStepEncoding(1), "windows-1252");
}

TEST(StepNamesTest, ProgressMessage) {
  const PEMB::CMessage m = PEMB::makeDvorexStepMessage(1, 40, PEMB::LANG_FRENCH);
  // ID 1900 plus step 1.
  EXPECT_EQ(m.getMessageID(), 1901);
  EXPECT_EQ(m.getMessageLevel(), PEMB::CMessage::MSG_PROGRESS);
  EXPECT_EQ(m.getProgressStatus(), 40);
  EXPECT_EQ(m.getMessage(), "Pr\xC3\xA9-traitement");
  const PEMB::CMessage ja = PEMB::makeDvorexStepMessage(2, 0, PEMB::LANG_JAPANESE);
  // The Japanese table is shift_jis (see above), so the name passes through conversion before
  // reaching UTF-8.
  EXPECT_EQ(ja.getMessage(), "\xE6\x8A\xBD\xE5\x87\xBA");  // 抽出
}

// Every name of every table, as UTF-8, and the table each interface language
// selects.
TEST(StepNamesTest, EveryNameOfEveryTable) {
  struct Case {
    const char* table;
    std::vector<int> languages;
    // One name per step, listed in step order and indexed by the step number.
    const char* names[PEMB::DVOREX_STEP_COUNT];
  } const cases[] = {
      {"English",
       {2, 3, 6, 7, 8, 9, 11, 0, 13, -5},
       {"LOAD DATA CACHE", "PREPROCESSING", "EXTRACTION", "FORCING", "TYPING", "GROUPING",
        "INDEXING", "GETVIEW", "REPOSITORY INDEX", "SCORING", "CONCEPT MAP INDEX",
        "DICTIONARY COMPILATION", "TLA COMPILATION"}},
      {"French",
       {1},
       {"Chargement des données", "Pré-traitement", "Extraction", "Ajout des termes forcés",
        "Typage", "Regroupement", "Indexation", "Obtention d'une partie des résultats",
        "Création des index", "Affectation des documents dans les categories",
        "Création des liens entre concepts", "Compilation du dictionnaire", "Compilation du TLA"}},
      {"German",
       {4},
       {"DATENCACHE LADEN", "VORVERARBEITUNG", "EXTRAKTION", "FORCIEREN", "TYPISIEREN",
        "GRUPPIEREN", "INDIZIEREN", "ANSICHTSABRUF", "REPOSITORY-INDEX", "SCORING",
        "KONZEPTKARTENINDEX", "WÖRTERBUCHKOMPILIERUNG", "TLA-KOMPILATION"}},
      {"Spanish",
       {5},
       {"CARGAR CACHÉ DE DATOS", "PREPROCESANDO", "EXTRACCIÓN", "FORZANDO", "ESCRIBIENDO",
        "AGRUPANDO", "INDEXANDO", "OBTENER VISTA", "ÍNDICE DE REPOSITORIO", "PUNTUANDO",
        "ÍNDICE DE MAPA DE CONCEPTOS", "COMPILACIÓN DE DICCIONARIO", "COMPILACIÓN TLA"}},
      {"Italian",
       {10},
       {"CARICA CACHE DATI", "PRE-ELABORAZIONE", "ESTRAZIONE", "FORZATURA", "DIGITAZIONE",
        "RAGGRUPPAMENTO", "INDICIZZAZIONE", "GETVIEW", "INDICE REPOSITORY", "CALCOLO DEL PUNTEGGIO",
        "INDICE MAPPA CONCETTUALE", "COMPILAZIONE DEL DIZIONARIO", "COMPILAZIONE TLA"}},
      {"Japanese",
       {12},
       {"データの取り込み", "前処理", "抽出", "強制語の追加", "タイプの識別", "再グループ化",
        "インデクセーション", "結果の取得", "インデックスの作成",
        "カテゴリへのドキュメントの割り当て", "CONCEPT MAP INDEX", "辞書のコンパイル",
        "TLA コンパイル"}},
  };
  for (const Case& c : cases) {
    for (int language : c.languages) {
      for (int step = 0; step < PEMB::DVOREX_STEP_COUNT; ++step) {
        const PEMB::CMessage m = PEMB::makeDvorexStepMessage(step, 0, language);
        EXPECT_EQ(m.getMessage(), c.names[step])
            << c.table << " table, language " << language << ", step " << step;
        EXPECT_EQ(m.getMessageID(), 1900 + step);
      }
    }
  }
}

// Step messages reach an ordinary callback as makeDvorexStepMessage builds
// them; a callback marked as dropping them is not called at all (it records
// here, to show it).
TEST(StepNamesTest, ReportSkipsCallbacksThatDropStepMessages) {
  // Derives from the DropsStepMessages marker and also keeps RecordingCallback's log, so a skipped
  // call would show up.
  class Dropping : public pemb_test::RecordingCallback, public PEMB::DropsStepMessages {};

  pemb_test::RecordingCallback recording;
  recording.language = PEMB::LANG_GERMAN;
  // The table comes from the callback's language, as the expected message built with LANG_GERMAN
  // confirms.
  PEMB::reportDvorexStep(recording, 6, 35);
  ASSERT_EQ(recording.messages().size(), 1u);
  const PEMB::CMessage expected = PEMB::makeDvorexStepMessage(6, 35, PEMB::LANG_GERMAN);
  EXPECT_EQ(recording.messages()[0], expected);
  EXPECT_EQ(recording.messages()[0].getProgressStatus(), 35);

  Dropping dropping;
  PEMB::ICallback& callback = dropping;
  PEMB::reportDvorexStep(callback, 6, 35);
  EXPECT_TRUE(dropping.messages().empty());
  // Each callback keeps its own answer when they take turns.
  PEMB::reportDvorexStep(recording, 6, 70);
  PEMB::reportDvorexStep(callback, 6, 70);
  EXPECT_EQ(recording.messages().size(), 2u);
  EXPECT_TRUE(dropping.messages().empty());
}

}  // namespace
