// The function tables through which the component framework and a plug-in
// component talk: our stand-in for the host's framework on machines that
// lack it.
//
// Each table is a row of machine words: word 0 is the handle that every
// function takes first, the functions follow at fixed words. A word this
// stand-in does not fill holds a null reserved slot. Every function returns
// an int, 0 for success; a text crosses by the two-call protocol: the
// caller passes a buffer and its size, result 13 means too small and the
// needed size (terminating zero included) is written back.
//
// Ownership: the framework owns every table and every handle it hands out.
// A container file or a stream stays valid until its `close`, which frees
// it; the iterator and the progress listener live as long as the execution
// they were handed to.
//
// Thread-safety: a table is used by one thread at a time.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_WYTABLES_H_
#define PEMB_PLATFORM_WYFRAMEWORK_WYTABLES_H_

#ifdef __cplusplus
extern "C" {
#endif

// Results the framework and the component share.
enum {
  WY_OK = 0,
  WY_FAILED = 1,
  WY_BAD_ARGUMENT = 2,
  WY_NOT_SUPPORTED = 3,
  WY_XML_REFUSED = 5,
  WY_BAD_SETTINGS = 6,
  WY_NO_MORE_RECORDS = 9,
  WY_CANCELLED = 12,
  WY_BUFFER_TOO_SMALL = 13,
  WY_NO_EXECUTION_REQUIREMENTS = 16,
  WY_NO_READ_BUFFER = 40
};

typedef int (*WYReservedFunction)(void);

struct WYIterator;
struct WYContainerFile;
struct WYContainerStream;

// Opaque key of a stream inside a container file; no stream key is given
// when the file holds one stream.
typedef struct WYContainerStreamKey WYContainerStreamKey;

// The framework's side of one component.
typedef struct WYContext {
  void* handle;
  // XML text whose "Context" element holds a "LibraryDetail" element with
  // the "path" of the loaded module.
  int (*getContextInformation)(void* handle, char* buffer, unsigned long size,
                               unsigned long* needed, int* errorDetail);
  // The component's settings document (a "Settings" root element).
  int (*getComponentSettings)(void* handle, char* buffer, unsigned long size, unsigned long* needed,
                              int* errorDetail);
  // The data model of input `input`: a root element holding one "Fields"
  // element with "count" and one "Field" child per field ("name",
  // "storage").
  int (*getInputDataModel)(void* handle, int input, char* buffer, unsigned long size,
                           unsigned long* needed, int* errorDetail);
  WYReservedFunction reserved4[8];
  int (*getInputIterator)(void* handle, int input, struct WYIterator** iterator, int* errorDetail);
  int (*setOptionCodes)(void* handle, const int* codes, int count, int* errorDetail);
  WYReservedFunction reserved14[4];
  // Opens the container entry `name` (flags 0).
  int (*openContainerFile)(void* handle, const char* name, int flags, struct WYContainerFile** file,
                           int* errorDetail);
} WYContext;

// The framework's process-wide table.
typedef struct WYHost {
  void* handle;
  // XML text whose "Host" element carries the "appName" attribute.
  int (*getHostInformation)(void* handle, char* buffer, unsigned long size, unsigned long* needed,
                            int* errorDetail);
} WYHost;

// The input records of one execution, in order.
typedef struct WYIterator {
  void* handle;
  // Moves to the next record: *hasRecord 1 when one came, 0 at the end.
  int (*nextRecord)(void* handle, int* hasRecord, int* errorDetail);
  // Field `field` of the current record: its storage code (1 integer,
  // 2 real, 3 string, 4 date, 5 time, 6 timestamp) and its value: a long
  // long for storage 1, a double for 2 and 4 to 6, UTF-8 text of *size bytes
  // (zero-terminated) for 3; a null value gives *value null and *size 0.
  // The value stays valid until the next record.
  int (*getValue)(void* handle, unsigned long field, int* storage, void** value,
                  unsigned long* size, int* errorDetail);
} WYIterator;

// Where a component may report the progress of its execution.
typedef struct WYProgress {
  void* handle;
  int (*reportProgress)(void* handle, const char* statusXml, int* errorDetail);
} WYProgress;

typedef struct WYContainerFile {
  void* handle;
  WYReservedFunction reserved1[2];
  int (*openStream)(void* handle, WYContainerStreamKey* key, int flags, const char* name,
                    struct WYContainerStream** stream, int* errorDetail);
  int (*close)(void* handle, int* errorDetail);
} WYContainerFile;

typedef struct WYContainerStream {
  void* handle;
  // Up to `size` bytes of the stream; *bytesRead 0 at its end.
  int (*read)(void* handle, char* buffer, unsigned long size, unsigned long* bytesRead,
              int* errorDetail);
  WYReservedFunction reserved2[2];
  int (*close)(void* handle, int* errorDetail);
  int (*getMetadata)(void* handle, char* buffer, unsigned long size, unsigned long* needed,
                     int* errorDetail);
} WYContainerStream;

#ifdef __cplusplus
}
#endif

#endif  // PEMB_PLATFORM_WYFRAMEWORK_WYTABLES_H_
