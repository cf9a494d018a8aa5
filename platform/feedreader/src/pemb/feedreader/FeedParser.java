package pemb.feedreader;

import java.io.IOException;
import java.io.StringReader;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Base64;
import java.util.Deque;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.xml.XMLConstants;
import javax.xml.parsers.ParserConfigurationException;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NamedNodeMap;
import org.w3c.dom.Node;
import org.xml.sax.InputSource;
import org.xml.sax.SAXException;

/**
 * Reads the bytes of a feed into entries: RSS 0.9x and 2.0 ("rss"), RSS 0.90 and 1.0 ("rdf:RDF")
 * and Atom 0.3 and 1.0 ("feed"). Elements are matched by local name; which namespace a field may
 * come from is decided per field, so that e.g. a Dublin Core title is not taken for the title.
 */
final class FeedParser {
  private FeedParser() {}

  static final String ATOM_10 = "http://www.w3.org/2005/Atom";
  static final String ATOM_03 = "http://purl.org/atom/ns#";
  private static final String DC = "http://purl.org/dc/elements/1.1/";
  private static final String DCTERMS = "http://purl.org/dc/terms/";
  private static final String CONTENT = "http://purl.org/rss/1.0/modules/content/";
  private static final String RSS_10 = "http://purl.org/rss/1.0/";
  private static final String RSS_090 = "http://my.netscape.com/rdf/simple/0.9/";
  private static final String RSS_USERLAND = "http://backend.userland.com/rss2";
  private static final Charset WINDOWS_1252 = Charset.forName("windows-1252");
  private static final Pattern DECLARED_ENCODING =
      Pattern.compile("^<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']");

  /** A feed that cannot be read; the message says why, in words for a status line. */
  static final class FeedException extends Exception {
    private static final long serialVersionUID = 1L;

    FeedException(String message) {
      super(message);
    }
  }

  /**
   * The entries of a feed, in document order. `transportCharset` is the character set the server
   * named for the bytes, or null; the document's own byte order mark or declaration comes first.
   */
  static List<FeedEntry> parse(byte[] data, String transportCharset) throws FeedException {
    String text = Text.xmlChars(decode(data, transportCharset));
    int start = 0;
    while (start < text.length()
        && (Character.isWhitespace(text.charAt(start)) || text.charAt(start) == '\uFEFF')) {
      start++;
    }
    Document doc;
    try {
      doc = Xml.newBuilder(true).parse(new InputSource(new StringReader(text.substring(start))));
    } catch (SAXException e) {
      throw new FeedException("not well-formed XML: " + Text.cut(e.getMessage()));
    } catch (IOException | ParserConfigurationException e) {
      throw new FeedException(Text.cut(e.getMessage()));
    }
    Element root = doc.getDocumentElement();
    String name = root.getLocalName();
    if ("rss".equals(name)) {
      List<Element> items = new ArrayList<>();
      for (Element channel : children(root, "channel", RSS_NAMES)) {
        items.addAll(children(channel, "item", RSS_NAMES));
      }
      items.addAll(children(root, "item", RSS_NAMES));
      return rssEntries(items);
    }
    if ("RDF".equals(name)) {
      List<Element> items = new ArrayList<>(children(root, "item", RSS_NAMES));
      for (Element channel : children(root, "channel", RSS_NAMES)) {
        items.addAll(children(channel, "item", RSS_NAMES));
      }
      return rssEntries(items);
    }
    if ("feed".equals(name)
        && (root.getNamespaceURI() == null
            || ATOM_10.equals(root.getNamespaceURI())
            || ATOM_03.equals(root.getNamespaceURI()))) {
      return atomEntries(root);
    }
    throw new FeedException(
        "not a feed: the document element is \"" + Text.cut(root.getTagName()) + "\"");
  }

  // ------------------------------------------------------------------ decoding

  private static String decode(byte[] data, String transportCharset) {
    if (startsWith(data, 0xEF, 0xBB, 0xBF)) {
      return lenient(data, 3, StandardCharsets.UTF_8);
    }
    if (startsWith(data, 0xFE, 0xFF)) {
      return lenient(data, 2, StandardCharsets.UTF_16BE);
    }
    if (startsWith(data, 0xFF, 0xFE)) {
      return lenient(data, 2, StandardCharsets.UTF_16LE);
    }
    // "<?" in UTF-16 without a byte order mark.
    if (startsWith(data, 0, '<', 0, '?')) {
      return lenient(data, 0, StandardCharsets.UTF_16BE);
    }
    if (startsWith(data, '<', 0, '?', 0)) {
      return lenient(data, 0, StandardCharsets.UTF_16LE);
    }
    Charset charset = charset(declaredEncoding(data));
    if (charset == null) {
      charset = charset(transportCharset);
    }
    if (charset == null || charset.equals(StandardCharsets.UTF_8)) {
      // Undeclared or claimed UTF-8: when the bytes are no UTF-8, they are almost always the
      // Windows superset of Latin-1.
      // Bytes that decode and encode back unchanged are UTF-8; the JDK's bulk conversions do
      // this many times faster than a reporting decoder on a large feed.
      String text = new String(data, StandardCharsets.UTF_8);
      return Arrays.equals(text.getBytes(StandardCharsets.UTF_8), data)
          ? text
          : lenient(data, 0, WINDOWS_1252);
    }
    return lenient(data, 0, charset);
  }

  private static boolean startsWith(byte[] data, int... prefix) {
    if (data.length < prefix.length) {
      return false;
    }
    for (int i = 0; i < prefix.length; i++) {
      if ((data[i] & 0xff) != prefix[i]) {
        return false;
      }
    }
    return true;
  }

  private static String lenient(byte[] data, int offset, Charset charset) {
    return new String(data, offset, data.length - offset, charset);
  }

  /** The encoding named by an XML declaration after optional white space, or null. */
  private static String declaredEncoding(byte[] data) {
    String head = new String(data, 0, Math.min(data.length, 512), StandardCharsets.ISO_8859_1);
    Matcher m = DECLARED_ENCODING.matcher(head.stripLeading());
    return m.find() ? m.group(1) : null;
  }

  /** The JDK's character set for a name, Latin-1 read as its Windows superset; null if unknown. */
  private static Charset charset(String name) {
    if (name == null || name.isBlank()) {
      return null;
    }
    String lower = name.trim().toLowerCase(Locale.ROOT);
    if (lower.equals("iso-8859-1") || lower.equals("latin1") || lower.equals("us-ascii")) {
      return WINDOWS_1252;
    }
    try {
      return Charset.isSupported(name.trim()) ? Charset.forName(name.trim()) : null;
    } catch (IllegalArgumentException e) {
      return null;
    }
  }

  // ------------------------------------------------------------------ RSS

  private static final String[] RSS_NAMES = {null, RSS_10, RSS_090, RSS_USERLAND};

  private static List<FeedEntry> rssEntries(List<Element> items) {
    List<FeedEntry> entries = new ArrayList<>();
    for (Element item : items) {
      FeedEntry e = new FeedEntry();
      e.title = text(first(item, "title", RSS_NAMES));
      Element description = first(item, "description", RSS_NAMES);
      if (description == null) {
        description = first(item, "description", DC);
      }
      e.summary = text(description);
      Element encoded = first(item, "encoded", CONTENT);
      e.content = encoded != null ? text(encoded) : e.summary;
      Element published = first(item, "pubDate", RSS_NAMES);
      if (published == null) {
        published = first(item, "date", DC);
      }
      if (published == null) {
        published = first(item, "published", ATOM_10);
      }
      if (published == null) {
        published = first(item, "issued", DCTERMS);
      }
      e.published = Dates.parse(text(published));
      Element updated = first(item, "updated", ATOM_10);
      if (updated == null) {
        updated = first(item, "modified", DCTERMS);
      }
      e.updated = Dates.parse(text(updated));
      for (Element author : children(item, "author", RSS_NAMES)) {
        addName(e.authors, text(author));
      }
      for (Element creator : children(item, "creator", DC)) {
        addName(e.authors, text(creator));
      }
      for (Element author : children(item, "author", ATOM_10)) {
        addName(e.authors, text(first(author, "name", ATOM_10)));
      }
      for (Element contributor : children(item, "contributor", DC)) {
        addName(e.contributors, text(contributor));
      }
      fillDates(e);
      entries.add(e);
    }
    return entries;
  }

  // ------------------------------------------------------------------ Atom

  private static List<FeedEntry> atomEntries(Element feed) {
    String ns = feed.getNamespaceURI();
    boolean old = ATOM_03.equals(ns);
    List<String> feedAuthors = new ArrayList<>();
    for (Element author : children(feed, "author", ns)) {
      addName(feedAuthors, text(first(author, "name", ns)));
    }
    List<FeedEntry> entries = new ArrayList<>();
    for (Element entry : children(feed, "entry", ns)) {
      FeedEntry e = new FeedEntry();
      e.title = construct(first(entry, "title", ns), old);
      e.summary = construct(first(entry, "summary", ns), old);
      Element content = first(entry, "content", ns);
      e.content = content == null || content.hasAttribute("src") ? "" : construct(content, old);
      e.published = Dates.parse(text(first(entry, old ? "issued" : "published", ns)));
      if (e.published == null && old) {
        e.published = Dates.parse(text(first(entry, "created", ns)));
      }
      e.updated = Dates.parse(text(first(entry, old ? "modified" : "updated", ns)));
      for (Element author : children(entry, "author", ns)) {
        addName(e.authors, text(first(author, "name", ns)));
      }
      if (e.authors.isEmpty()) {
        e.authors.addAll(feedAuthors);
      }
      for (Element contributor : children(entry, "contributor", ns)) {
        addName(e.contributors, text(first(contributor, "name", ns)));
      }
      fillDates(e);
      entries.add(e);
    }
    return entries;
  }

  /**
   * The text of an Atom text construct or content: escaped HTML stays HTML text, inline XHTML or
   * XML becomes its markup, base64 (Atom 0.3) is decoded as UTF-8.
   */
  private static String construct(Element element, boolean old) {
    if (element == null) {
      return "";
    }
    String type = element.getAttribute("type").trim().toLowerCase(Locale.ROOT);
    String mode = element.getAttribute("mode").trim().toLowerCase(Locale.ROOT);
    if (old && mode.equals("base64")) {
      try {
        return new String(
                Base64.getMimeDecoder().decode(text(element)), StandardCharsets.UTF_8)
            .trim();
      } catch (IllegalArgumentException e) {
        return "";
      }
    }
    boolean markup =
        old
            ? mode.equals("xml")
            : type.equals("xhtml") || type.endsWith("+xml") || type.endsWith("/xml");
    if (!markup) {
      return text(element);
    }
    Node from = element;
    Element div = first(element, "div", "http://www.w3.org/1999/xhtml");
    if (type.equals("xhtml") && div != null) {
      from = div;
    }
    return serialize(from).trim();
  }

  /**
   * The markup of the nodes below `parent`, walked without recursion so that any depth the parser
   * takes is written. An element or attribute whose namespace is not declared above it in the
   * written markup gets the declaration; entity references are left out, as in `text`.
   */
  private static String serialize(Node parent) {
    StringBuilder out = new StringBuilder();
    Namespaces scope = new Namespaces();
    Node n = parent.getFirstChild();
    while (n != null) {
      switch (n.getNodeType()) {
        case Node.ELEMENT_NODE:
          startTag((Element) n, scope, out);
          if (n.getFirstChild() != null) {
            out.append('>');
            n = n.getFirstChild();
            continue;
          }
          out.append("/>");
          scope.close();
          break;
        case Node.TEXT_NODE:
          escape(n.getNodeValue(), false, out);
          break;
        case Node.CDATA_SECTION_NODE:
          out.append("<![CDATA[")
              .append(n.getNodeValue().replace("]]>", "]]]]><![CDATA[>"))
              .append("]]>");
          break;
        case Node.COMMENT_NODE:
          out.append("<!--").append(n.getNodeValue()).append("-->");
          break;
        case Node.PROCESSING_INSTRUCTION_NODE:
          String data = n.getNodeValue();
          out.append("<?").append(n.getNodeName());
          out.append(data == null || data.isEmpty() ? "" : " " + data).append("?>");
          break;
        default:
          break;
      }
      // Past the node's subtree: close each element left on the way up.
      while (n != parent && n.getNextSibling() == null) {
        n = n.getParentNode();
        if (n != parent) {
          out.append("</").append(n.getNodeName()).append('>');
          scope.close();
        }
      }
      n = n == parent ? null : n.getNextSibling();
    }
    return out.toString();
  }

  private static void startTag(Element element, Namespaces scope, StringBuilder out) {
    scope.open();
    out.append('<').append(element.getNodeName());
    NamedNodeMap attributes = element.getAttributes();
    // Declarations first, each only where it changes what is in scope.
    for (int i = 0; i < attributes.getLength(); i++) {
      Node a = attributes.item(i);
      if (XMLConstants.XMLNS_ATTRIBUTE_NS_URI.equals(a.getNamespaceURI())) {
        String prefix = a.getPrefix() == null ? "" : a.getLocalName();
        if (!a.getNodeValue().equals(scope.uri(prefix))) {
          scope.bind(prefix, a.getNodeValue());
          attribute(a, out);
        }
      }
    }
    for (int i = 0; i < attributes.getLength(); i++) {
      Node a = attributes.item(i);
      if (!XMLConstants.XMLNS_ATTRIBUTE_NS_URI.equals(a.getNamespaceURI())) {
        attribute(a, out);
      }
    }
    declare(element, scope, out);
    for (int i = 0; i < attributes.getLength(); i++) {
      Node a = attributes.item(i);
      if (a.getPrefix() != null
          && !XMLConstants.XMLNS_ATTRIBUTE_NS_URI.equals(a.getNamespaceURI())) {
        declare(a, scope, out);
      }
    }
  }

  private static void attribute(Node a, StringBuilder out) {
    out.append(' ').append(a.getNodeName()).append("=\"");
    escape(a.getNodeValue(), true, out);
    out.append('"');
  }

  /** Writes the declaration of the node's namespace where its prefix is bound otherwise. */
  private static void declare(Node node, Namespaces scope, StringBuilder out) {
    String prefix = node.getPrefix() == null ? "" : node.getPrefix();
    String uri = node.getNamespaceURI() == null ? "" : node.getNamespaceURI();
    if (!uri.equals(scope.uri(prefix))) {
      scope.bind(prefix, uri);
      out.append(prefix.isEmpty() ? " xmlns" : " xmlns:" + prefix).append("=\"");
      escape(uri, true, out);
      out.append('"');
    }
  }

  private static void escape(String text, boolean attribute, StringBuilder out) {
    for (int i = 0; i < text.length(); i++) {
      char c = text.charAt(i);
      String reference = Text.reference(c, attribute);
      if (reference != null) {
        out.append(reference);
      } else {
        out.append(c);
      }
    }
  }

  /** The namespace prefixes bound in the markup written so far, per open element. */
  private static final class Namespaces {
    private final Map<String, Deque<String>> bound = new HashMap<>();
    private final Deque<List<String>> opened = new ArrayDeque<>();

    void open() {
      opened.push(new ArrayList<>());
    }

    void close() {
      for (String prefix : opened.pop()) {
        bound.get(prefix).pop();
      }
    }

    void bind(String prefix, String uri) {
      bound.computeIfAbsent(prefix, p -> new ArrayDeque<>()).push(uri);
      opened.peek().add(prefix);
    }

    /** The namespace of a prefix; "" for none, and "xml" is always bound. */
    String uri(String prefix) {
      Deque<String> uris = bound.get(prefix);
      if (uris != null && !uris.isEmpty()) {
        return uris.peek();
      }
      return prefix.equals(XMLConstants.XML_NS_PREFIX) ? XMLConstants.XML_NS_URI : "";
    }
  }

  // ------------------------------------------------------------------ helpers

  /** A feed that gives only one of the two dates gives it for both. */
  private static void fillDates(FeedEntry e) {
    if (e.published == null) {
      e.published = e.updated;
    }
    if (e.updated == null) {
      e.updated = e.published;
    }
  }

  private static void addName(List<String> names, String name) {
    if (!name.isEmpty()) {
      names.add(name);
    }
  }

  /**
   * The character data below a node, entity references left out (they are never expanded). The
   * walk keeps no stack, so any depth the parser takes gives its text.
   */
  static String text(Node node) {
    if (node == null) {
      return "";
    }
    StringBuilder out = new StringBuilder();
    Node n = node.getFirstChild();
    while (n != null) {
      short type = n.getNodeType();
      if (type == Node.TEXT_NODE || type == Node.CDATA_SECTION_NODE) {
        out.append(n.getNodeValue());
      }
      if (type == Node.ELEMENT_NODE && n.getFirstChild() != null) {
        n = n.getFirstChild();
        continue;
      }
      while (n != node && n.getNextSibling() == null) {
        n = n.getParentNode();
      }
      n = n == node ? null : n.getNextSibling();
    }
    return out.toString().trim();
  }

  private static boolean inNamespace(Node n, String... namespaces) {
    String ns = n.getNamespaceURI();
    for (String allowed : namespaces) {
      if (allowed == null ? ns == null : allowed.equals(ns)) {
        return true;
      }
    }
    return false;
  }

  private static List<Element> children(Element parent, String localName, String... namespaces) {
    List<Element> found = new ArrayList<>();
    for (Node n = parent.getFirstChild(); n != null; n = n.getNextSibling()) {
      if (n instanceof Element
          && localName.equals(n.getLocalName())
          && inNamespace(n, namespaces)) {
        found.add((Element) n);
      }
    }
    return found;
  }

  private static Element first(Element parent, String localName, String... namespaces) {
    for (Node n = parent.getFirstChild(); n != null; n = n.getNextSibling()) {
      if (n instanceof Element
          && localName.equals(n.getLocalName())
          && inNamespace(n, namespaces)) {
        return (Element) n;
      }
    }
    return null;
  }
}
