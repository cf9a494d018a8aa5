package pemb.feedreader;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import javax.xml.parsers.ParserConfigurationException;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;
import org.xml.sax.SAXException;

/**
 * The fetch request: a text-model document whose "NEWSPULL" text service holds one parameter
 * container per feed address ("Channel1", "Channel2" ...) and a "General" container of settings.
 * Unknown containers and parameters are passed over.
 */
final class Request {
  final List<Channel> channels = new ArrayList<>();
  /** Entries kept per channel; 0 or less keeps all. */
  int maxRecordsPerUrl;
  /** Read a feed kept in the session directory instead of fetching it again. */
  boolean reuse;
  /** Where fetched feeds are kept; empty when the request names none. */
  String sessionDir = "";

  static Request parse(byte[] document)
      throws IOException, SAXException, ParserConfigurationException {
    Document doc = Xml.newBuilder(false).parse(new ByteArrayInputStream(document));
    Request request = new Request();
    Map<String, String> general = new HashMap<>();
    for (Element service : children(doc.getDocumentElement(), "textService")) {
      if (!"NEWSPULL".equals(service.getAttribute("name"))) {
        continue;
      }
      for (Element container : children(service, "parameters")) {
        String name = container.getAttribute("name");
        Map<String, String> values = parameters(container);
        if (name.equals("General")) {
          general.putAll(values);
        } else if (name.startsWith("Channel")) {
          // An empty address stays, so that its channel is reported rather than lost.
          request.channels.add(new Channel(name, values.getOrDefault("Url", "").trim()));
        }
      }
    }
    request.maxRecordsPerUrl = number(general.get("MaxRecordsPerURL"));
    request.reuse = number(general.get("ReUseNewsPulls")) == 1;
    request.sessionDir = general.getOrDefault("SessionDir", "");
    return request;
  }

  private static int number(String text) {
    if (text == null) {
      return 0;
    }
    try {
      return Integer.parseInt(text.trim());
    } catch (NumberFormatException e) {
      return 0;
    }
  }

  /** Each "param" of a container by name, with its first value; the first of a name wins. */
  private static Map<String, String> parameters(Element container) {
    Map<String, String> values = new HashMap<>();
    for (Element param : children(container, "param")) {
      List<Element> vals = children(param, "val");
      if (!vals.isEmpty()) {
        values.putIfAbsent(param.getAttribute("name"), vals.get(0).getAttribute("v"));
      }
    }
    return values;
  }

  private static List<Element> children(Element parent, String localName) {
    List<Element> found = new ArrayList<>();
    for (Node n = parent.getFirstChild(); n != null; n = n.getNextSibling()) {
      if (n instanceof Element && localName.equals(n.getLocalName())) {
        found.add((Element) n);
      }
    }
    return found;
  }
}
