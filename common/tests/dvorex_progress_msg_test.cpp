#include <gtest/gtest.h>

#include <string>

#include "common/CMessage.h"
#include "common/DvorexProgressMsg.h"
#include "common/LanguageEncoding.h"

namespace {

TEST(StepNamesTest, TablePerLanguage) {
  EXPECT_STREQ(PEMB::getDvorexStepName(0, 12), "TLA COMPILATION");
  EXPECT_STREQ(PEMB::getDvorexStepName(2, 0), "LOAD DATA CACHE");
  EXPECT_STREQ(PEMB::getDvorexStepName(1, 0), "Chargement des donn\351es");
  EXPECT_STREQ(PEMB::getDvorexStepName(4, 11), "W\xD6RTERBUCHKOMPILIERUNG");
  EXPECT_STREQ(PEMB::getDvorexStepName(5, 8), "\xCDNDICE DE REPOSITORIO");
  EXPECT_STREQ(PEMB::getDvorexStepName(10, 9), "CALCOLO DEL PUNTEGGIO");
  EXPECT_STREQ(PEMB::getDvorexStepName(12, 10), "CONCEPT MAP INDEX");
  for (int language : {0, 2, 3, 6, 7, 8, 9, 11, 13, -1, 99})
    EXPECT_EQ(PEMB::getDvorexProgressMsgTable(language), PEMB::_DvorexProgressMsg) << language;
  EXPECT_STREQ(PEMB::getDvorexStepName(2, -1), "");
  EXPECT_STREQ(PEMB::getDvorexStepName(2, 13), "");
  EXPECT_STREQ(PEMB::getDvorexStepEncoding(12), "shift_jis");
  EXPECT_STREQ(PEMB::getDvorexStepEncoding(1), "windows-1252");
}

TEST(StepNamesTest, ProgressMessage) {
  const PEMB::CMessage m = PEMB::makeDvorexStepMessage(1, 40, PEMB::LANG_FRENCH);
  EXPECT_EQ(m.getMessageID(), 1901);
  EXPECT_EQ(m.getMessageLevel(), PEMB::CMessage::MSG_PROGRESS);
  EXPECT_EQ(m.getProgressStatus(), 40);
  EXPECT_EQ(m.getMessage(), "Pr\xC3\xA9-traitement");
  const PEMB::CMessage ja = PEMB::makeDvorexStepMessage(2, 0, PEMB::LANG_JAPANESE);
  EXPECT_EQ(ja.getMessage(), "\xE6\x8A\xBD\xE5\x87\xBA");  // 抽出
}

}  // namespace
