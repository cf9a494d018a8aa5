package pemb.bench;

import java.io.File;
import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.lang.management.MemoryPoolMXBean;
import java.lang.management.MemoryType;
import java.lang.management.ThreadMXBean;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import org.apache.pdfbox.pdmodel.PDDocument;
import org.apache.pdfbox.text.PDFTextStripper;
import pemb.converter.MultiFormatFileConverter;

/**
 * The converter's PDF text (reading order, boxes and table cells) over the
 * PDF files of a folder, the converter tests' documents, against PDFBox's
 * own text stripper sorting by position: the same pages loaded and their
 * text taken out in an order read off the positions. Both are timed in
 * turns (processor time of the thread), a pass over every file each, after
 * a pass each to warm up; the medians of the passes are printed and "ratio"
 * is baseline / converter. Files the baseline cannot open
 * (password-protected) are left out, and before timing both must give the
 * same characters, white space aside, for every file.
 *
 * <p>The file of paths of a million pieces (long-path.pdf) is not timed:
 * for it the heap in use at the peak of each reading is printed, sampled
 * after collections asked for every few milliseconds, the median of up to
 * three readings each, in turns. What one reading leaves for the next to
 * free makes the heap in use before a reading a poor base: the figures
 * include what the program itself holds.
 *
 * <p>With a third argument, the jar of another build of the converter, that
 * build is timed in the same turns and "other / converter" compares it with
 * this one: the way to see what a change to the converter costs, on a
 * machine whose load changes from one run to the next. Both builds are then
 * loaded alike, each in a class loader of its own with its own copy of the
 * libraries on this program's class path.
 *
 * <p>Usage: pdf_text_bench FOLDER [PASSES [OTHER_CONVERTER_JAR]]
 */
public final class PdfTextBench {
  private PdfTextBench() {}

  // Processor time of the timing thread: other processes on a busy machine
  // move it less than the time on the clock.
  private static final ThreadMXBean THREAD = ManagementFactory.getThreadMXBean();

  private interface Reader {
    String text(File file) throws IOException;
  }

  private static final String LONG_PATH = "long-path.pdf";

  public static void main(String[] args) throws Exception {
    if (args.length < 1) {
      System.err.println("usage: pdf_text_bench FOLDER [PASSES [OTHER_CONVERTER_JAR]]");
      System.exit(2);
    }
    int passes = args.length > 1 ? Integer.parseInt(args[1]) : 200;
    MultiFormatFileConverter.init(null);
    Reader converter = file -> {
      String text = MultiFormatFileConverter.convertMultiFormatFile(file.getPath(), 1 << 24);
      if (text == null) {
        throw new IOException(file + ": " + MultiFormatFileConverter.getLastError());
      }
      return text;
    };
    Reader other = null;
    if (args.length > 2) {
      File self = new File(
          MultiFormatFileConverter.class.getProtectionDomain().getCodeSource().getLocation().toURI());
      converter = isolated(self);
      other = isolated(new File(args[2]));
    }
    Reader baseline = file -> {
      try (PDDocument document = PDDocument.load(file)) {
        PDFTextStripper stripper = new PDFTextStripper();
        stripper.setSortByPosition(true);
        return stripper.getText(document);
      }
    };
    List<File> files = new ArrayList<>();
    File longPath = null;
    File[] listed = new File(args[0]).listFiles((dir, name) -> name.endsWith(".pdf"));
    if (listed == null) listed = new File[0];
    Arrays.sort(listed);
    for (File file : listed) {
      String expected;
      try {
        expected = letters(baseline.text(file));
      } catch (IOException e) {
        continue;
      }
      if (!letters(converter.text(file)).equals(expected)
          || other != null && !letters(other.text(file)).equals(expected)) {
        throw new IllegalStateException(file + ": the converter and the baseline differ");
      }
      if (file.getName().equals(LONG_PATH)) {
        longPath = file;
      } else {
        files.add(file);
      }
    }
    if (files.isEmpty()) {
      throw new IllegalStateException("no PDF files in " + args[0]);
    }
    long[] converterTimes = new long[passes];
    long[] baselineTimes = new long[passes];
    long[] otherTimes = new long[passes];
    pass(converter, files);
    pass(baseline, files);
    pass(other, files);
    // The other build goes first every second turn: what runs first in a
    // turn finds the caches and the collector otherwise.
    for (int i = 0; i < passes; ++i) {
      if (i % 2 == 1) {
        otherTimes[i] = pass(other, files);
      }
      converterTimes[i] = pass(converter, files);
      baselineTimes[i] = pass(baseline, files);
      if (i % 2 == 0) {
        otherTimes[i] = pass(other, files);
      }
    }
    double converterTime = median(converterTimes);
    double baselineTime = median(baselineTimes);
    System.out.printf("files %d, passes %d (medians)%n", files.size(), passes);
    System.out.printf("converter %.3f ms per pass%n", converterTime / 1e6);
    System.out.printf("baseline  %.3f ms per pass%n", baselineTime / 1e6);
    System.out.printf("ratio     %.3f%n", converterTime == 0 ? 0.0 : baselineTime / converterTime);
    if (other != null) {
      double otherTime = median(otherTimes);
      System.out.printf("other     %.3f ms per pass%n", otherTime / 1e6);
      System.out.printf("other / converter %.3f%n",
          converterTime == 0 ? 0.0 : otherTime / converterTime);
    }
    if (longPath != null) {
      int readings = Math.min(passes, 3);
      long[] converterHeaps = new long[readings];
      long[] baselineHeaps = new long[readings];
      long[] otherHeaps = new long[readings];
      for (int i = 0; i < readings; ++i) {
        converterHeaps[i] = peakHeap(converter, longPath);
        baselineHeaps[i] = peakHeap(baseline, longPath);
        otherHeaps[i] = peakHeap(other, longPath);
      }
      double converterHeap = median(converterHeaps);
      double baselineHeap = median(baselineHeaps);
      System.out.printf("%s: heap at the peak (median of %d)%n", LONG_PATH, readings);
      System.out.printf("converter %.1f MB%n", converterHeap / (1 << 20));
      System.out.printf("baseline  %.1f MB%n", baselineHeap / (1 << 20));
      System.out.printf("ratio     %.3f%n", converterHeap == 0 ? 0.0 : baselineHeap / converterHeap);
      if (other != null) {
        double otherHeap = median(otherHeaps);
        System.out.printf("other     %.1f MB%n", otherHeap / (1 << 20));
        System.out.printf("other / converter %.3f%n",
            converterHeap == 0 ? 0.0 : otherHeap / converterHeap);
      }
    }
  }

  // The most heap in use after a collection while `reader` reads `file`. A
  // thread of its own asks for the collections, the heap in use between them
  // being mostly garbage, and waits four times as long as each took, which
  // leaves the reading most of the processor when it holds much.
  private static long peakHeap(Reader reader, File file) throws Exception {
    if (reader == null) {
      return 0;
    }
    AtomicLong peak = new AtomicLong();
    AtomicBoolean done = new AtomicBoolean();
    Thread sampler = new Thread(() -> {
      while (!done.get()) {
        long start = System.nanoTime();
        peak.accumulateAndGet(heapAfterCollection(), Math::max);
        try {
          Thread.sleep(Math.max(5, (System.nanoTime() - start) * 4 / 1_000_000));
        } catch (InterruptedException e) {
          return;
        }
      }
    });
    sampler.start();
    try {
      reader.text(file);
    } finally {
      done.set(true);
      sampler.join();
    }
    return peak.get();
  }

  // What a full collection leaves in the heap.
  private static long heapAfterCollection() {
    System.gc();
    long used = 0;
    for (MemoryPoolMXBean pool : ManagementFactory.getMemoryPoolMXBeans()) {
      if (pool.getType() == MemoryType.HEAP && pool.getCollectionUsage() != null) {
        used += pool.getCollectionUsage().getUsed();
      }
    }
    return used;
  }

  // The converter class of a jar, in a loader of its own over its own copy
  // of the libraries on this program's class path.
  private static Reader isolated(File jar) throws Exception {
    ClassLoader parent = new URLClassLoader(classPath(), ClassLoader.getPlatformClassLoader());
    URLClassLoader loader = new URLClassLoader(new URL[] {jar.toURI().toURL()}, parent);
    Class<?> type = Class.forName("pemb.converter.MultiFormatFileConverter", true, loader);
    type.getMethod("init", String.class).invoke(null, (Object) null);
    Method convert = type.getMethod("convertMultiFormatFile", String.class, int.class);
    return file -> {
      try {
        Object text = convert.invoke(null, file.getPath(), 1 << 24);
        if (text == null) {
          throw new IOException(file + ": " + jar + " gives no text");
        }
        return (String) text;
      } catch (ReflectiveOperationException e) {
        throw new IOException(e);
      }
    };
  }

  // This program's class path less the converter's jar.
  private static URL[] classPath() throws IOException {
    List<URL> urls = new ArrayList<>();
    for (String entry : System.getProperty("java.class.path").split(File.pathSeparator)) {
      if (!new File(entry).getName().equals("multiformatconverter.jar")) {
        urls.add(new File(entry).toURI().toURL());
      }
    }
    return urls.toArray(new URL[0]);
  }

  private static double median(long[] times) {
    if (times.length == 0) {
      return 0;
    }
    long[] sorted = times.clone();
    Arrays.sort(sorted);
    int middle = sorted.length / 2;
    return sorted.length % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
  }

  private static long pass(Reader reader, List<File> files) throws IOException {
    if (reader == null) {
      return 0;
    }
    long start = THREAD.getCurrentThreadCpuTime();
    for (File file : files) {
      reader.text(file);
    }
    return THREAD.getCurrentThreadCpuTime() - start;
  }

  // The characters of a text other than white space, in code point order.
  private static String letters(String text) {
    int[] points = text.codePoints().filter(c -> !Character.isWhitespace(c)).sorted().toArray();
    return new String(points, 0, points.length);
  }
}
