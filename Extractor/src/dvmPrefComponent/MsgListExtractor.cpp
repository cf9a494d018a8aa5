/*
 * Turns the engine's numeric message codes into their English texts. Two read-only tables serve
 * the lookup: the common table, whose codes start at 1000, and the extractor table below, which
 * begins at MSG_LIST_EXTRACTOR_FIRST_CODE with one string per code. getFilteredErrorCodeToString
 * checks the common range first, then the extractor range, and yields an empty text for any other
 * code. messageText wraps that lookup and returns a string of its own. Both tables are const and
 * nothing here is written after start-up, so the functions share no mutable state and need no
 * order of calls.
 */
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"

#include "common/ICallback.h"

namespace PEMB {

// Index i holds the text for code MSG_LIST_EXTRACTOR_FIRST_CODE + i, so the position of each
// string is its code. The trailing numbers go up by one per entry and keep that mapping readable.
// A string inserted or removed in the middle shifts every later code onto the wrong text, so new
// messages belong at the end, with MSG_LIST_EXTRACTOR_SIZE raised to match. Listing more
// initializers than the declared size fails to compile. The entries are string literals with
// static storage, so the pointers stay valid for the whole run. Identical texts, such as the three
// "Problem creating translation directory" entries, are allowed, and each keeps its own code. The
// preference errors that the DvmPref operations throw fall in the stretch labelled 1136 to 1178.
const char* const MsgListExtractor[MSG_LIST_EXTRACTOR_SIZE] = {
    "No tag found in the text",                                                   // 1100
    "No preference file found",                                                   // 1101
    "Required project file is missing",                                           // 1102
    "Problem creating translation directory",                                     // 1103
    "Problem creating translation directory",                                     // 1104
    "Problem creating translation directory",                                     // 1105
    "root directory doesn't exist",                                               // 1106
    "resource directory doesn't exist",                                           // 1107
    "Problem loading language identifier initialization file",                    // 1108
    "unknown config file type",                                                   // 1109
    "preference file is required (dvmpref.txt)",                                  // 1110
    "error while loading preference file (dvmpref.txt)",                          // 1111
    "dictionnary file is required (dico.dat)",                                    // 1112
    "error while loading dico.dat file",                                          // 1113
    "error while loading subs.dat file",                                          // 1114
    "error while initializing ptnmatcher",                                        // 1115
    "error while initializing ptnmatcher (number of allowed patterns exceeded)",  // 1116
    "error while loading extensio.lst file",                                      // 1117
    "error while loading mtag.txt file",                                          // 1118
    "error while loading mcle.txt file",                                          // 1119
    "error while loading docid.txt file",                                         // 1120
    "error while loading exclurep.txt file",                                      // 1121
    "error while loading selectedterms file",                                     // 1122
    "term is not valid",                                                          // 1123
    "can't open subs.dat file for writing",                                       // 1124
    "can't open dico.dat file for writing",                                       // 1125
    "can't open xtoutput file for writing",                                       // 1126
    "can't open dicofreq file for writing",                                       // 1127
    "can't open morvexport1 file for writing",                                    // 1128
    "can't open morvexport2 file for writing",                                    // 1129
    "can't open morvexport3 file for writing",                                    // 1130
    "can't open dvmserver.dat file for writing",                                  // 1131
    "can't open nbextdat file for writing",                                       // 1132
    "Translator initialisation issue",                                            // 1133
    "Everything is OK",                                                           // 1134
    "Internal error",                                                             // 1135
    "The dvmpref file not found",                                                 // 1136
    "error while loading dvmpref file ",                                          // 1137
    "The dvmpref template file not found",                                        // 1138
    "DVMPREF_FORMAT_ERROR",                                                       // 1139
    "DVMPREF_EMPTY_FIELD",                                                        // 1140
    "DVMPREF_LANGUAGE_ERROR",                                                     // 1141
    "DVMPREF_MIN_CAR_PER_EXTRACT_ERROR",                                          // 1142
    "DVMPREF_MAX_CAR_PER_EXTRACT_ERROR",                                          // 1143
    "DVMPREF_TEXTUAL_MODE_ERROR",                                                 // 1144
    "DVMPREF_DOCUMENT_TYPE_ERROR",                                                // 1145
    "DVMPREF_NB_DOCUMENT_USED_ERROR",                                             // 1146
    "DVMPREF_DATA_ERROR",                                                         // 1147
    "DVMPREF_TEMP_ERROR",                                                         // 1148
    "DVMPREF_CPU_OPT_ERROR",                                                      // 1149
    "DVMPREF_MEMORY_OPT_ERROR",                                                   // 1150
    "DVMPREF_CLUSTERING_ALGO_ERROR",                                              // 1151
    "DVMPREF_NBOFCOOCCURMIN_ERROR",                                               // 1152
    "DVMPREF_NBOFWORDSPERCLUSTERMAX_ERROR",                                       // 1153
    "DVMPREF_FREQ_ERROR",                                                         // 1154
    "DVMPREF_UPPER_CASE_EXT_ERROR",                                               // 1155
    "DVMPREF_DIGIT_AS_ADJECTIVE_ERROR",                                           // 1156
    "DVMPREF_EXTRACT_EMAIL_URL_ERROR",                                            // 1157
    "DVMPREF_NON_LING_ENTITIES_ERROR",                                            // 1158
    "DVMPREF_JAP_KEY_RANK_ERROR",                                                 // 1159
    "DVMPREF_UNITERM_EXTRACTION_ERROR",                                           // 1160
    "DVMPREF_EXTRACT_PATTERN_ERROR",                                              // 1161
    "DVMPREF_NORMALIZATION_ERROR",                                                // 1162
    "DVMPREF_FUZZY_GROUPING_ERROR",                                               // 1163
    "DVMPREF_FUZZY_GROUPING_MIN_CHARS_ERROR",                                     // 1164
    "DVMPREF_PERMUTED_WORDS_ERROR",                                               // 1165
    "DVMPREF_MEMORY_ERROR",                                                       // 1166
    "DVMPREF_CHECK_VALID_FILE_EXTENSION_ERROR",                                   // 1167
    "DVMPREF_GERMAN_FILTERING_ERROR",                                             // 1168
    "DVMPREF_PT_MATCHER_ERROR",                                                   // 1169
    "DVMPREF_LW_HOSTNAME_EMPTY",                                                  // 1170
    "DVMPREF_LW_PORT_ERROR",                                                      // 1171
    "DVMPREF_LW_TRANSLATION_ACCURACY_ERROR",                                      // 1172
    "DVMPREF_LW_RE_USE_TRANSLATION_ERROR",                                        // 1173
    "DVMPREF_LW_INVALID_CHAR_FILTER_ERROR",                                       // 1174
    "DVMPREF_LW_LINK_TYPE_ERROR",                                                 // 1175
    "DVMPREF_EXTRACTION_FREQUENCY_ERROR",                                         // 1176
    "DVMPREF_MAX_WORD_LENGTH_ERROR",                                              // 1177
    "DVMPREF_USE_INVALID_CHARS_ERROR",                                            // 1178
    "Native file loaded",                                                         // 1179
    "Invalid VORNML",                                                             // 1180
    "Invalid three-letters code for LW target language",                          // 1181
    "Language identifier .lm configuration files are missing",                    // 1182
    "Problem creating cache",                                                     // 1183
    "Problem opening cache",                                                      // 1184
    "Problem reading cache",                                                      // 1185
    "Problem writing cache",                                                      // 1186
    "Cache record doesn't correspond to a path",                                  // 1187
    "Skipped document",                                                           // 1188
    "No files to be processed",                                                   // 1189
    "Preprocessing results",                                                      // 1190
    "Problem during encoding conversion",                                         // 1191
    "Filtering issue",                                                            // 1192
    "German text (Characters: &a|u|ouml)",                                        // 1193
    "Older date",                                                                 // 1194
    "Characters: 210|211|212",                                                    // 1195
    "Unauthorized file type",                                                     // 1196
    "Skipped directories",                                                        // 1197
    "Empty record",                                                               // 1198
    "file too short",                                                             // 1199
    "Bad filtering",                                                              // 1200
    "char ` found in f.name",                                                     // 1201
    "File/directory doesn't exist",                                               // 1202
    "Dutch text",                                                                 // 1203
    "Unauthorized sequence of characters",                                        // 1204
    "Unknown language",                                                           // 1205
    "",                                                                           // 1206
    "No tag/key found ",                                                          // 1207
    "Translated file not found",                                                  // 1208
    "Error when translating file",                                                // 1209
    "Exception occurred when processing file",                                    // 1210
    "Problem initializing extractor",                                             // 1211
    "Meta pattern in the ptn file is too long",                                   // 1212
    "Dynamic pattern in the ptn file is too long",                                // 1213
    "Dynamic pattern file is empty",                                              // 1214
    "",                                                                           // 1215
    "Xtr Dico trace",                                                             // 1216
    "Output Repository used whithout been initialized",                           // 1217
    "Can't open database : ",                                                     // 1218
    "Opened database : ",                                                         // 1219
    "Database committed and closed ",                                             // 1220
    "Database deleted",                                                           // 1221
    "Create  LANG SQL error : ",                                                  // 1222
    "Create  SUMMARY SQL error : ",                                               // 1223
    "Create  TYPE SQL error : ",                                                  // 1224
    "Create  TYPE_DOC_ID SQL error : ",                                           // 1225
    "Create  DOCUMENT SQL error : ",                                              // 1226
    "Create  DOCUMENT_ERROR SQL error : ",                                        // 1227
    "Create  Match  SQL error : ",                                                // 1228
    "Create  Match TERM_ID SQL error : ",                                         // 1229
    "Create  Match DOC_ID SQL error : ",                                          // 1230
    "Create  Match SEG_ID SQL error : ",                                          // 1231
    "Create  Match TYPE_ID SQL error : ",                                         // 1232
    "Create  Match REL SQL error : ",                                             // 1233
    "Create  Match REL_ID SQL error : ",                                          // 1234
    "Create  RELATIONMATCH_DOC_ID SQL error : ",                                  // 1235
    "Create  RELATIONMATCH_SEG_ID SQL error : ",                                  // 1236
    "Create  TERM SQL error : ",                                                  // 1237
    "Create  TERM_TYPE_ID SQL error : ",                                          // 1238
    "Create  TERM_IS_LT SQL error : ",                                            // 1239
    "Create  TERM_NBOCC SQL error : ",                                            // 1240
    "Create  TERM_NBDOCS SQL error : ",                                           // 1241
    "Create  TERM_FORM SQL error : ",                                             // 1242
    "Create  TERM_LT_ID SQL error : ",                                            // 1243
    "Create  PSEUDOTYPE SQL error : ",                                            // 1244
    "Create  PSEUDOTERM SQL error : ",                                            // 1245
    "Create  RELATION SQL error : ",                                              // 1246
    "Create  RELATION_NBOCC SQL error : ",                                        // 1247
    "Create  RELATION_NBDOCS SQL error : ",                                       // 1248
    "Create  RELATIONSLOT SQL error : ",                                          // 1249
    "Create  RELATIONSLOT_TERM SQL error : ",                                     // 1250
    "Create  RELATIONSLOT_TYPE SQL error : ",                                     // 1251
    "Create  RELATIONSLOT_SLOT SQL error : ",                                     // 1252
    "Create  RELATION_X SQL error : ",                                            // 1253
    "Create  TERM_LINKS SQL error : ",                                            // 1254
    "Cmd  BEGIN SQL error : ",                                                    // 1255
    "Insert Into LANG SQL error : ",                                              // 1256
    "Insert Into DOCUMENT SQL error : ",                                          // 1257
    "Insert Into TYPE SQL error : ",                                              // 1258
    "Select NBOCCXTRSELF SQL error : ",                                           // 1259
    "Insert Into EXTRACTEDTERM SQL error : ",                                     // 1260
    "Insert Into TERM SQL error : ",                                              // 1261
    "Insert Into RELATION SQL error : ",                                          // 1262
    "Insert Into RELATIONSLOT SQL error : ",                                      // 1263
    "Insert Into PSEUDOTERM SQL error : ",                                        // 1264
    "Insert Into PSEUDOTYPE SQL error : ",                                        // 1265
    "Insert Into MATCH SQL error : ",                                             // 1266
    "Insert Into RELATIONMATCH SQL error : ",                                     // 1267
    "Insert Into SUMMARY SQL error : ",                                           // 1268
    "Insert Into TERM_LINKS SQL error : ",                                        // 1269
    "Cmd  Prepare SELECT_FORM SQL error : ",                                      // 1270
    "Cmd  Prepare SELECT_Type_Id SQL error : ",                                   // 1271
    "Cmd  Prepare TERM SQL error : ",                                             // 1272
    "Cmd  Prepare DOCUMENT SQL error : ",                                         // 1273
    "Cmd  Prepare LANG SQL error : ",                                             // 1274
    "Cmd  Prepare TYPE SQL error : ",                                             // 1275
    "Cmd  Prepare PSEUDOTYPE SQL error : ",                                       // 1276
    "Cmd  Prepare TERM_ID SQL error : ",                                          // 1277
    "Cmd  Prepare SQL_CMD SQL error : ",                                          // 1278
    "Cmd  Prepare PSEUDOTERM_ID SQL error : ",                                    // 1279
    "Cmd  Prepare SUMMARY SQL error : ",                                          // 1280
    "Cmd  Prepare SQLQUERY SQL error : ",                                         // 1281
    "Cmd  Prepare ADD_RELATION SQL error : ",                                     // 1282
    "Create  EXTRACT_TERM SQL error : ",                                          // 1283
    "Create  EXTTERM_FORM SQL error : ",                                          // 1284
    "Drop    EXTTERM_FORM SQL error : ",                                          // 1285
    "Drop    EXTRACT_TERM SQL error : ",                                          // 1286
    "Environment variable not defined",                                           // 1287
    "File not found",                                                             // 1288
    "Error reading file",                                                         // 1289
    "Translating file",                                                           // 1290
    "Error executing wget",                                                       // 1291
    "No path associated to document id",                                          // 1292
    "Forcing: add positive dictionaries",                                         // 1293
    "Forcing: add forced synonyms",                                               // 1294
    "Typing: force types",                                                        // 1295
    "Forcing: remove terms",                                                      // 1296
    "Change working language",                                                    // 1297
    "Language identifier detailed results",                                       // 1298
    "Regular expression for non-linguistic entities not found",                   // 1299
    "Regular expression macro for non-linguistic entities not found",             // 1300
    "Regular expression badly written",                                           // 1301
    "Problem compiling non-linguistic entities",                                  // 1302
    "problem matching non-linguistic entity",                                     // 1303
    "synonym's rule ignored (bad format)",                                        // 1304
    "unexpected JMA error (DVMEXTRACT_JMA_INIT_ILUWKWD_ERROR)",                   // 1305
    "unexpected JMA error (DVMEXTRACT_JMA_INIT_ILUWKYWD_ERROR",                   // 1306
    "unexpected JMA error (DVMEXTRACT_JMA_INIT_ILUWDPD_ERROR",                    // 1307
    "unexpected JMA error (DVMEXTRACT_JMA_INIT_ILUDPND_ERROR",                    // 1308
    "unexpected JMA error (DVMEXTRACT_JMA_INIT_ILUWSNS_ERROR",                    // 1309
    "unexpected JMA error (DVMEXTRACT_JMA_INIT_ILUSENS_ERROR",                    // 1310
    "unexpected JMA error (DVMEXTRACT_JMA_INIT_ILUSWUR_ERROR",                    // 1311
    "unexpected JMA error (DVMEXTRACT_JMA_KEYWORDANALYZE_ERROR",                  // 1312
    "unexpected JMA error (DVMEXTRACT_JMA_KEYWORDGETCOUNT_ERROR",                 // 1313
    "unexpected JMA error (DVMEXTRACT_JMA_KEYWORDGETRESULT_ERROR",                // 1314
    "unexpected JMA error (DVMEXTRACT_JMA_KEYWORDFREERESULT_ERROR",               // 1315
    "unexpected JMA error (DVMEXTRACT_JMA_DEPENDANALYZE_ERROR",                   // 1316
    "unexpected JMA error (DVMEXTRACT_JMA_DEPENDGETCOUNT_ERROR",                  // 1317
    "unexpected JMA error (DVMEXTRACT_JMA_DEPENDGETRESULT_ERROR",                 // 1318
    "unexpected JMA error (DVMEXTRACT_JMA_DEPENDGETRELATIVECOUNT_ERROR",          // 1319
    "unexpected JMA error (DVMEXTRACT_JMA_DEPENDGETRELATIVE_ERROR",               // 1320
    "unexpected JMA error (DVMEXTRACT_JMA_DEPENDFREERESULT_ERROR",                // 1321
    "unexpected JMA error (DVMEXTRACT_JMA_SENSEANALYZE_ERROR",                    // 1322
    "unexpected JMA error (DVMEXTRACT_JMA_SENSEGETCOUNT_ERROR",                   // 1323
    "unexpected JMA error (DVMEXTRACT_JMA_SENSEGETRESULT_ERROR",                  // 1324
    "unexpected JMA error (DVMEXTRACT_JMA_SENSEGETOBJECTCOUNT_ERROR",             // 1325
    "unexpected JMA error (DVMEXTRACT_JMA_SENSEGETOBJECT_ERROR",                  // 1326
    "unexpected JMA error (DVMEXTRACT_JMA_SENSEFREERESULT_ERROR",                 // 1327
    "unexpected JMA error (DVMEXTRACT_JMA_ILUSWUR_SEARCH_ERROR",                  // 1328
    "unexpected JMA error (DVMEXTRACT_JMA_ILUSWUR_COUNTGROUPS_ERROR",             // 1329
    "unexpected JMA error (DVMEXTRACT_JMA_ILUSWUR_GETREPWORD_ERROR",              // 1330
    "unexpected JMA error (DVMEXTRACT_JMA_ILUSWUR_COUNTWORD_ERROR",               // 1331
    "unexpected JMA error (DVMEXTRACT_JMA_ILUSWUR_GETWORD_ERROR",                 // 1332
    "unexpected JMA error (DVMEXTRACT_JMA_ILUSWUR_DISPOSERESULT_ERROR",           // 1333
    "unexpected JMA error (DVMEXTRACT_JMA_ILUSWUR_DISPOSEENVIRONMENT_ERROR",      // 1334
    "Create  LeadTerm  SQL error : ",                                             // 1335
};

// Fills the caller's string with the message for code and returns that same string, so the call
// can be used inline or chained. Each branch overwrites text completely, so nothing the string
// held before the call survives. The common range is tested before the extractor range, so if the
// two ranges overlapped, the common table would win. A code below 1000, a negative code, a code in
// a gap between the two ranges, or a code past the extractor table leaves text empty. Codes whose
// entry is an empty string also leave it empty, so an empty result does not tell a caller which of
// these cases occurred.
std::string& getFilteredErrorCodeToString(int code, std::string& text) {
  // Dividing the whole array's size by one element's size counts the common table's entries at
  // compile time. That only works where _PEMBCommonErrorMsg is seen as an array with a known
  // bound; through a pointer, sizeof would measure the pointer. The cast to int keeps the later
  // additions and comparisons with the signed code in int arithmetic rather than mixing in size_t.
  const int commonCount =
      static_cast<int>(sizeof _PEMBCommonErrorMsg / sizeof _PEMBCommonErrorMsg[0]);
  // The common codes start at a fixed 1000, and the upper bound is exclusive. For example, with a
  // 40-entry common table, codes 1000 to 1039 are accepted and code 1040 falls through to the
  // extractor test.
  if (code >= 1000 && code < 1000 + commonCount) {
    // Subtracting the base gives the zero-based index: code 1000 reads entry 0, and code 1000 +
    // commonCount - 1 reads the last entry. The range test above keeps the index inside the array.
    // The assignment copies the characters into text, so the result does not point into the table.
    text = _PEMBCommonErrorMsg[code - 1000];
  } else if (code >= MSG_LIST_EXTRACTOR_FIRST_CODE &&
             code < MSG_LIST_EXTRACTOR_FIRST_CODE + MSG_LIST_EXTRACTOR_SIZE) {
    // The same base-subtraction scheme applies to the extractor table. If
    // MSG_LIST_EXTRACTOR_FIRST_CODE equals the 1100 that the table's labels read, code 1137 gives
    // index 37 and the text "error while loading dvmpref file ", trailing space included. The
    // bound MSG_LIST_EXTRACTOR_FIRST_CODE + MSG_LIST_EXTRACTOR_SIZE is exclusive, so the last
    // valid index is MSG_LIST_EXTRACTOR_SIZE - 1.
    text = MsgListExtractor[code - MSG_LIST_EXTRACTOR_FIRST_CODE];
  } else {
    // Clearing, rather than leaving the string as it was, makes an unknown code always give an
    // empty text, even when the caller reuses a string that held an earlier message.
    text.clear();
  }
  // The returned reference is the caller's own text argument, so it lives exactly as long as the
  // caller's string does.
  return text;
}

// Gives the message for code as a new string owned by the caller, for call sites that have no
// buffer to pass. It follows the same ranges and empty-on-unknown rule as
// getFilteredErrorCodeToString.
std::string messageText(int code) {
  // The local string is the buffer the lookup fills. It starts empty, and the lookup overwrites it
  // in every branch anyway.
  std::string text;
  // The lookup returns a reference to the local text, and the function's return value is
  // initialised from it before text is destroyed. The caller therefore receives a string that owns
  // its characters rather than a reference to a dead local.
  return getFilteredErrorCodeToString(code, text);
}

}  // namespace PEMB
