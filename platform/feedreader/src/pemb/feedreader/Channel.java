package pemb.feedreader;

/** One feed address of the request, with the name of its parameter container ("Channel1" ...). */
final class Channel {
  final String name;
  final String url;

  Channel(String name, String url) {
    this.name = name;
    this.url = url;
  }
}
