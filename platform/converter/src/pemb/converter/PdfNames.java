package pemb.converter;

import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import org.apache.pdfbox.cos.COSName;

/**
 * The names PDFBox keeps of every file it reads, let go once no file is
 * being read. The library holds each name object, each content-stream
 * operator and each glyph name a font maps to characters in maps of its own
 * for the life of the VM, and the host's VM lives as long as the host: a
 * page of a million distinct names would leave a hundred megabytes behind,
 * and the next such file as much again.
 *
 * <p>The maps are emptied only while no PDF file is read, by the reading
 * that ends last: under a reading, an operator let go as it is looked up
 * comes back as nothing and ends the page there. The names and operators the
 * library defines itself stay, as its code compares some of them by
 * identity. An emptied map keeps its table, a few bytes a name of the
 * largest file read so far. The maps private to the library are reached by
 * reflection; a build of the library without them keeps its names, and reads
 * as well.
 */
final class PdfNames {
  private PdfNames() {}

  // Operators by name; emptied of all but the ones the library defines.
  private static final Map<?, ?> OPERATORS = operators();
  private static final Set<String> DEFINED_OPERATORS = definedOperators();
  // Glyph names made out to characters: the glyph lists' caches.
  private static final List<Map<?, ?>> GLYPH_NAMES = glyphNames();

  // Files being read; guarded by the class.
  private static int reading;

  /** A file is about to be read. */
  static synchronized void enter() {
    ++reading;
  }

  /** A file has been read, or failed; the last reading to end lets the names go. */
  static synchronized void leave() {
    if (--reading == 0) {
      release();
    }
  }

  private static void release() {
    try {
      COSName.clearResources();
      if (OPERATORS != null && !DEFINED_OPERATORS.isEmpty()) {
        OPERATORS.keySet().removeIf(name -> !DEFINED_OPERATORS.contains(name));
      }
      for (Map<?, ?> cache : GLYPH_NAMES) {
        cache.clear();
      }
    } catch (RuntimeException e) {
      // A map of another shape: what it holds stays, and reading goes on.
    }
  }

  private static Map<?, ?> operators() {
    try {
      return (Map<?, ?>) field("org.apache.pdfbox.contentstream.operator.Operator", "operators")
          .get(null);
    } catch (ReflectiveOperationException | RuntimeException | LinkageError e) {
      return null;
    }
  }

  private static Set<String> definedOperators() {
    Set<String> names = new HashSet<>();
    try {
      for (Field constant :
          Class.forName("org.apache.pdfbox.contentstream.operator.OperatorName").getFields()) {
        if (Modifier.isStatic(constant.getModifiers()) && constant.getType() == String.class) {
          names.add((String) constant.get(null));
        }
      }
    } catch (ReflectiveOperationException | RuntimeException | LinkageError e) {
      // Without the list, no operator is let go.
      names.clear();
    }
    return names;
  }

  // Of the lists the fonts share, and of the text stripper's own.
  private static List<Map<?, ?>> glyphNames() {
    List<Map<?, ?>> caches = new ArrayList<>();
    String glyphList = "org.apache.pdfbox.pdmodel.font.encoding.GlyphList";
    addGlyphNames(caches, glyphList, "DEFAULT");
    addGlyphNames(caches, glyphList, "ZAPF_DINGBATS");
    addGlyphNames(caches, "org.apache.pdfbox.text.LegacyPDFStreamEngine", "GLYPHLIST");
    return Collections.unmodifiableList(caches);
  }

  private static void addGlyphNames(List<Map<?, ?>> caches, String className, String name) {
    try {
      Object list = field(className, name).get(null);
      Object cache = field(list.getClass().getName(), "uniNameToUnicodeCache").get(list);
      if (cache instanceof Map) {
        caches.add((Map<?, ?>) cache);
      }
    } catch (ReflectiveOperationException | RuntimeException | LinkageError e) {
      // That list keeps the names it has made out.
    }
  }

  private static Field field(String className, String name) throws ReflectiveOperationException {
    Field field = Class.forName(className).getDeclaredField(name);
    field.setAccessible(true);
    return field;
  }
}
