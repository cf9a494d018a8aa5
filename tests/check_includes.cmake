# Fails when a file outside a library's folders includes one of its internal
# headers, or when a public header includes an internal one. Tests sit inside
# their library's folder; benchmarks (bench/) reach internals through the
# static twins and are exempt.
#
#   cmake -DSOURCE_DIR=<repo> -P check_includes.cmake
#
# Each library: its folders, then its public headers.
set(libraries VORNML rexo27 DocDistiller dvscoring RubricGauge ryscoringmodule PEMBModel
              TallyLedger DocPeek DocRoster NPAtom NewsPull)
set(VORNML_folders vornml/)
set(VORNML_public vornml/src/VORNML.h vornml/src/VORNMLDef.h vornml/src/VORNMLElements.h
                  vornml/src/VORNMLTypes.h vornml/src/VORNMLUtil.h vornml/src/VORNMLOutput.h)
set(rexo27_folders rexo/)
set(rexo27_public rexo/rexo.h)
set(DocDistiller_folders docdistiller/)
set(DocDistiller_public docdistiller/DocDistiller.h)
set(dvscoring_folders Extractor/ Classifier/)
set(dvscoring_public Extractor/src/dvmPrefComponent/DvmPref.h
                     Extractor/src/dvmResource/IDvmResource.h
                     Extractor/src/dvmResource/DvmResourceItems.h
                     Extractor/src/dvorexApi/IDvorex.h
                     Extractor/src/dvmExtractComponent/IDvmDocument.h
                     Extractor/src/dvmExtractComponent/IDvmRepository.h
                     Extractor/src/dvmProjectComponent/IDvmProject.h
                     Extractor/src/dvmExtractComponent/IDvmExtract.h
                     Extractor/src/dvmGroupingComponent/IDvmGrouping.h
                     Extractor/src/dvmDocumentProcessor/documentProcessor.h
                     Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h
                     Extractor/src/dvmResource/UStruc.h)
set(RubricGauge_folders src/cpp/keldScore/)
set(RubricGauge_public src/cpp/keldScore/src/ModelScorer.h)
set(ryscoringmodule_folders ryscoring/)
set(ryscoringmodule_public ryscoring/RYScoringModule.h)
set(TallyLedger_folders tallyledger/)
set(TallyLedger_public tallyledger/src/TallyLedger.h)
# A node library: the host binds its entry points by name, so no header of
# it is public.
set(PEMBModel_folders nodes/PEMBModel/)
set(PEMBModel_public "")
set(DocPeek_folders nodes/DocPeek/)
set(DocPeek_public "")
set(DocRoster_folders nodes/DocRoster/)
set(DocRoster_public "")
# SaxText.h: the reader settings and text formatter that the web-feed node's
# transport configuration reader shares (each side compiles its own copy).
set(NPAtom_folders src/NewsPullNode/NPAtom/)
set(NPAtom_public src/NewsPullNode/NPAtom/NPAtom.h src/NewsPullNode/NPAtom/SaxText.h)
# The web-feed node: its folder but for libNPAtom's, which lies inside it
# (<library>_excluded: folders of its folders that belong to another).
set(NewsPull_folders src/NewsPullNode/)
set(NewsPull_excluded src/NewsPullNode/NPAtom/)
set(NewsPull_public "")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.cc)
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|\\.git|bench)/")

set(failures "")
foreach(source ${sources})
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    foreach(library ${libraries})
      set(owner FALSE)
      set(in_source FALSE)
      foreach(folder ${${library}_folders})
        string(FIND "${header}" "${folder}" at)
        if(at EQUAL 0)
          set(owner TRUE)
        endif()
        string(FIND "${source}" "${folder}" at)
        if(at EQUAL 0)
          set(in_source TRUE)
        endif()
      endforeach()
      foreach(folder ${${library}_excluded})
        string(FIND "${header}" "${folder}" at)
        if(at EQUAL 0)
          set(owner FALSE)
        endif()
        string(FIND "${source}" "${folder}" at)
        if(at EQUAL 0)
          set(in_source FALSE)
        endif()
      endforeach()
      if(NOT owner)
        continue()
      endif()
      list(FIND ${library}_public "${header}" public_index)
      list(FIND ${library}_public "${source}" source_is_public)
      if(public_index EQUAL -1 AND (NOT in_source OR NOT source_is_public EQUAL -1))
        list(APPEND failures "${source}: includes ${header}, internal to ${library}")
      endif()
    endforeach()
    # The file-viewer node carries the host plug-in helper alone, nothing of
    # the common foundation (its tests may use what they like).
    if(source MATCHES "^nodes/DocPeek/" AND NOT source MATCHES "^nodes/DocPeek/tests/"
       AND header MATCHES "^(common|nodes/helper/common)/")
      list(APPEND failures "${source}: includes ${header}, which DocPeek may not carry")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
