// PEMB::INPServiceAPI: the feed service through which the web-feed node asks
// for a fetch. NPServiceAPIJar (the feed reader run as a child process) is its
// one implementation.
//
// Per operation:
// - getBlogData(sessionId, request, moduleDir, result): one fetch; `request`
//   is the whole request document as text, `moduleDir` the node's module
//   directory; on return `result` holds the result XML, or "" when the reader
//   gave none. Blocks until the fetch ends; never throws for a failed fetch
//   (failures go to the implementation's callback).
// - cancelReadingBlog(sessionId): asks a running fetch to stop; an
//   implementation may ignore it.
// - pingService(): true when the service can be asked.
// - setEndPoint(text): keeps an end-point text for services that have one;
//   nothing reads it.
//
// Ownership: the caller owns the service and deletes it through this base.
// Thread-safety: as the implementation states.
#ifndef PEMB_SRC_NEWSPULLNODE_INPSERVICEAPI_H_
#define PEMB_SRC_NEWSPULLNODE_INPSERVICEAPI_H_

#include <string>

namespace PEMB {

class INPServiceAPI {
 public:
  INPServiceAPI() = default;
  virtual ~INPServiceAPI() = default;
  INPServiceAPI(const INPServiceAPI&) = delete;
  INPServiceAPI& operator=(const INPServiceAPI&) = delete;

  virtual void getBlogData(const std::string& sessionId, const std::string& request,
                           const std::string& moduleDir, std::string& result) = 0;
  virtual void cancelReadingBlog(const std::string& sessionId) = 0;
  virtual bool pingService() = 0;

  void setEndPoint(const std::string& endPoint) { endPoint_ = endPoint; }

 protected:
  std::string endPoint_;
};

}  // namespace PEMB

#endif  // PEMB_SRC_NEWSPULLNODE_INPSERVICEAPI_H_
