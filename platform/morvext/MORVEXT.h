// The function tables through which the host and a node library talk: our
// stand-in for the host's node interface on machines that lack it.
//
// Each table is a row of machine words: word 0 is the handle that every
// function takes first, the functions follow at fixed words. A word this
// stand-in does not fill holds a null reserved slot. Every function returns
// an int, 0 for success. A text crosses by the two-call protocol: the caller
// passes a buffer and its size; result 13 means too small, and the needed
// size (terminating zero included) is written back. Texts, names and values
// are zero-terminated UTF-8.
//
// Ownership: the host owns every table it hands out. A document from
// `MORVEXTHost::createNew` or `createFromContents` is the caller's until its
// `release`; elements belong to their document; an iterator is the caller's
// until its `close`. The record iterator and the progress listener live as
// long as the execution they were handed to.
//
// Thread-safety: a table is used by one thread at a time.
#ifndef PEMB_PLATFORM_MORVEXT_MORVEXT_H_
#define PEMB_PLATFORM_MORVEXT_MORVEXT_H_

#ifdef __cplusplus
extern "C" {
#endif

// Results the host and the node share.
enum {
  MORVEXT_OK = 0,
  MORVEXT_FAILED = 1,
  MORVEXT_BAD_ARGUMENT = 2,
  MORVEXT_NOT_SUPPORTED = 3,
  MORVEXT_BAD_PEER_KIND = 4,
  MORVEXT_XML_FAILED = 5,
  MORVEXT_NOT_READY = 6,
  MORVEXT_NO_MORE_RECORDS = 9,
  MORVEXT_CANCELLED = 12,
  MORVEXT_BUFFER_TOO_SMALL = 13,
  MORVEXT_NO_HOST_HELPER = 15,
  MORVEXT_OUTPUT_UNAVAILABLE = 18,
  MORVEXT_PATH_REFUSED = 25
};

typedef int (*MORVEXTReservedFunction)(void);

struct MORVEXTXML;
struct MORVEXTXMLIterator;

// A host-side XML document or element.
typedef struct MORVEXTXML {
  void* handle;
  // Frees a document (not an element) and everything in it.
  int (*release)(void* handle);
  // The whole document the element belongs to, as XML text.
  int (*toString)(void* handle, char* buffer, unsigned long size, unsigned long* needed);
  int (*getName)(void* handle, char* buffer, unsigned long size, unsigned long* needed);
  // *present 1 when the element carries the attribute, 0 otherwise.
  int (*hasAttribute)(void* handle, const char* name, int* present);
  int (*getAttribute)(void* handle, const char* name, char* buffer, unsigned long size,
                      unsigned long* needed);
  int (*removeAttribute)(void* handle, const char* name);
  // The direct children named `name`, in document order.
  int (*getElements)(void* handle, const char* name, struct MORVEXTXMLIterator** iterator);
  // The element's text sections, in document order.
  int (*getTextSections)(void* handle, struct MORVEXTXMLIterator** iterator);
  // Sets the attribute, replacing an earlier value.
  int (*addAttribute)(void* handle, const char* name, const char* value);
  int (*addElement)(void* handle, const char* name, struct MORVEXTXML** element);
  int (*addText)(void* handle, const char* text);
} MORVEXTXML;

// A walk over child elements (items are MORVEXTXML*) or text sections
// (items are const char*, valid until the document changes).
typedef struct MORVEXTXMLIterator {
  void* handle;
  int (*hasMore)(void* handle, int* more);
  // Fails past the last item.
  int (*next)(void* handle, void** item);
  // Removes the item `next` gave last from its document.
  int (*deleteCurrentItem)(void* handle);
  int (*close)(void* handle);
} MORVEXTXMLIterator;

// The host's process-wide table, given to `morvext_initialise`.
typedef struct MORVEXTHost {
  void* handle;
  // XML text: a "HostInformation" root with "Host" (name, appName),
  // "LibraryDetail" (path of the loaded node library) and
  // "ConfigurationDetail" (sslEnabled, serverName).
  int (*getHostInformation)(void* handle, char* buffer, unsigned long size, unsigned long* needed,
                            int* errorDetail);
  // A new document whose root element is named `rootName`.
  int (*createNew)(void* handle, const char* rootName, MORVEXTXML** document);
  // The document of an XML text; fails for a text that does not parse.
  int (*createFromContents)(void* handle, const char* text, MORVEXTXML** document);
} MORVEXTHost;

// The host's side of one node, given to `morvext_create_peer`.
typedef struct MORVEXTNode {
  void* handle;
  MORVEXTReservedFunction reserved1;
  // The node's "Parameters" XML: "Parameter" children with "name" and
  // "value".
  int (*getParameters)(void* handle, char* buffer, unsigned long size, unsigned long* needed,
                       int* errorDetail);
  // The input data model XML: "DataModel" holding "Fields" with one "Field"
  // (name, storage, type, direction) per input field.
  int (*getInputDataModel)(void* handle, char* buffer, unsigned long size, unsigned long* needed,
                           int* errorDetail);
  MORVEXTReservedFunction reserved4[2];
  // The file path of the host file-space entry `name`.
  int (*getFileSpacePath)(void* handle, const char* name, char* buffer, unsigned long size,
                          unsigned long* needed, int* errorDetail);
  MORVEXTReservedFunction reserved7[2];
  // The host's Java environment (a JNIEnv*); `options` is the empty text.
  int (*getJavaEnvironment)(void* handle, void** environment, const char* options,
                            int* errorDetail);
  int (*releaseJavaEnvironment)(void* handle, void* environment, int* errorDetail);
  MORVEXTReservedFunction reserved11;
  // Asks whether the node may use `path`; 25 refuses it. The host may write
  // a text into the buffer, which the node need not read.
  int (*checkFilePath)(void* handle, const char* path, int flags, char* buffer, unsigned long size,
                       unsigned long* needed, int* errorDetail);
} MORVEXTNode;

// The input records of one execution, in order.
typedef struct MORVEXTIterator {
  void* handle;
  // 0 the next record is current; 9 no more records; 12 cancelled.
  int (*nextRecord)(void* handle, int* errorDetail);
  // Field `field` (0-based) of the current record: a null pointer for a
  // null value; zero-terminated UTF-8 for a text (*size its length); 8 bytes
  // (a long long or a double, *size 8) for a number. Valid until the next
  // record.
  int (*getRecordValue)(void* handle, unsigned long field, void** value, unsigned long* size,
                        int* errorDetail);
  // Back before the first record.
  int (*rewind)(void* handle, int* errorDetail);
} MORVEXTIterator;

// Where a node reports its status during an execution.
typedef struct MORVEXTProgress {
  void* handle;
  // A "StatusDetail" XML text and its length without the terminating zero.
  int (*report)(void* handle, const char* statusXml, unsigned long length, int* errorDetail);
} MORVEXTProgress;

#ifdef __cplusplus
}
#endif

#endif  // PEMB_PLATFORM_MORVEXT_MORVEXT_H_
