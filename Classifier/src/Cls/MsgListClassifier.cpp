/*
 * Holds the classifier's texts as one array of C strings. The text of message id N sits at index N
 * minus MSG_LIST_CLASSIFIER_FIRST_ID, so id 2013 is index 13. WexMessage builds every message by
 * reading rows here. Some rows are only ever used as details inside another row: WexMessage(2013,
 * 2074) yields "An element doesn't exist [concept]". Position is the only link between ids and
 * texts, so inserting or deleting an entry moves every later id onto the wrong text.
 * checkClassifierMessages catches this by probing rows 2082 and 2098, and the fixture test catches
 * it row by row.
 */
#include "Classifier/src/Cls/MsgListClassifier.h"

namespace PEMB {

// The bound is fixed at MSG_LIST_CLASSIFIER_SIZE, 99 rows for ids 2000 to 2098. An extra
// initializer fails to compile, while a missing one leaves the last rows as null pointers instead
// of texts. A text with a parenthesised list, such as "Parse error (file,line)", names the details
// that callers append in brackets, giving "Parse error (file,line) [f.xml][12]". Any edit of a
// text must be mirrored in the fixture messages.txt, which the tests compare exactly against every
// row. The trailing comments give each row's id and must move with the rows.
const char* const MsgListClassifier[MSG_LIST_CLASSIFIER_SIZE] = {
    "OK",                                                                         // 2000
    "Container overflow at element",                                              // 2001
    "Insufficient memory. Unable to reserve requested space (objects, size)",     // 2002
    "Process cancelled (% work done)",                                            // 2003
    "Error creating a new object",                                                // 2004
    "Constrainsts not fulfilled in the VORNML input",                             // 2005
    "Error producing the VORNML output",                                          // 2006
    "Trying to create an already existing object",                                // 2007
    "Error while loading a file",                                                 // 2008
    "An object key is incorrect",                                                 // 2009
    "Duplicate key",                                                              // 2010
    "An object value is incorrect",                                               // 2011
    "An object is not in a consistent state",                                     // 2012
    "An element doesn't exist",                                                   // 2013
    "Error while getting information on documents in the index",                  // 2014
    "Adding invalid object in WexContainer",                                      // 2015
    "Error building classifier object",                                           // 2016
    "Cannot find requested link type",                                            // 2017
    "Can't find object by id",                                                    // 2018
    "Can't provide inverse link type",                                            // 2019
    "Error computing concepts nbD",                                               // 2020
    "Error creating path",                                                        // 2021
    "Can't handle empty string in retract (add)",                                 // 2022
    "Expected 2 values for <def> (role,found)",                                   // 2023
    "Expected VORNML element",                                                    // 2024
    "Error initializing",                                                         // 2025
    "Invalid link type (object)",                                                 // 2026
    "Expected either HAS_BASE or DERIVES or DERIVED_FROM (found)",                // 2027
    "Invalid pointer",                                                            // 2028
    "Internal error. Incorrect term link type",                                   // 2029
    "Invalid identifier",                                                         // 2030
    "Invalid value for iCorpusLevel",                                             // 2031
    "Invalid value for iOntologyLevel",                                           // 2032
    "Error invoking",                                                             // 2033
    "CompoundAnalyser",                                                           // 2034
    "TermStructureAnalyser",                                                      // 2035
    "Dictionary language language codes mismatch (loaded, requested)",            // 2036
    "Error loading VORNML input",                                                 // 2037
    "Unable to load VORNML element",                                              // 2038
    "Not enough documents to allow computing cooccurrence links",                 // 2039
    "Not enough elements to allow computing document links",                      // 2040
    "Attempt to create a NULL extremity link",                                    // 2041
    "Error creating classifier object",                                           // 2042
    "Can't create object with empty name",                                        // 2043
    "Can't open dictionary (lang,path)",                                          // 2044
    "Unable to open file",                                                        // 2045
    "Trying to insert out of collection bounds",                                  // 2046
    "Parse error (file,line)",                                                    // 2047
    "Post-classification error",                                                  // 2048
    "Can't read vornml resource (file,line)",                                     // 2049
    "Attempt to create a reflexive link",                                         // 2050
    "Group by Semantics available for English only, not for requested language",  // 2051
    "Unable to create VORNML element",                                            // 2052
    "Terms index required for this processing not found in VORNML",               // 2053
    "Terms must have a type",                                                     // 2054
    "Object too small",                                                           // 2055
    "Type required for dictionary <lexGroup> (role)",                             // 2056
    "Unknown value for parameter eKindOfDescriptor, eKindOfIndex...",             // 2057
    "Unknown link name",                                                          // 2058
    "Unknown parameter name",                                                     // 2059
    "Unknown strategy",                                                           // 2060
    "Unknown value for parameter",                                                // 2061
    "Trying to use a deleted object",                                             // 2062
    "Trying to use an empty object",                                              // 2063
    "Error during the classification treatment",                                  // 2064
    "Internal error",                                                             // 2065
    "Classifier unknown error",                                                   // 2066
    "categories",                                                                 // 2067
    "category",                                                                   // 2068
    "category tree",                                                              // 2069
    "cluster",                                                                    // 2070
    "clusters",                                                                   // 2071
    "component",                                                                  // 2072
    "components",                                                                 // 2073
    "concept",                                                                    // 2074
    "concepts",                                                                   // 2075
    "cooccurrence links",                                                         // 2076
    "corpus",                                                                     // 2077
    "descriptor",                                                                 // 2078
    "descriptors",                                                                // 2079
    "dictionary",                                                                 // 2080
    "documents",                                                                  // 2081
    "ontology",                                                                   // 2082
    "parameters",                                                                 // 2083
    "taxonomy",                                                                   // 2084
    "term",                                                                       // 2085
    "terms",                                                                      // 2086
    "type",                                                                       // 2087
    "types",                                                                      // 2088
    "SemNet",                                                                     // 2089
    "<tm>",                                                                       // 2090
    "<ct>",                                                                       // 2091
    "<ctv>",                                                                      // 2092
    "<lexGroup>",                                                                 // 2093
    "<type>",                                                                     // 2094
    "<types>",                                                                    // 2095
    "<textModel>",                                                                // 2096
    "Incorrect nbD for concept",                                                  // 2097
    "EndClsStrings",                                                              // 2098
};

}  // namespace PEMB
