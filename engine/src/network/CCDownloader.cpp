/*
 * Turns each download into a GET request on the downloader's own HttpClient queue, which limits
 * how many run at once. The request's callback reports through the owner's success or error
 * function. It holds the shared state and the task, never the downloader itself, so it may run
 * after the downloader is gone.
 */
#include "network/CCDownloader.h"

#include "network/HttpClient.h"

NS_CC_BEGIN
namespace network {

struct Downloader::Shared {
  Downloader* owner = nullptr;  // null once the downloader is gone
  size_t unfinished = 0;
  std::shared_ptr<HttpClient::Queue> queue;
};

Downloader::Downloader(int maxConcurrent) : _shared(std::make_shared<Shared>()) {
  _shared->owner = this;
  _shared->queue = HttpClient::makeQueue(maxConcurrent);
}

Downloader::~Downloader() {
  // A response that has already finished can still be delivered after the cancel; the null owner
  // keeps it from reaching a dead object.
  _shared->owner = nullptr;
  HttpClient::cancel(_shared->queue);
}

size_t Downloader::unfinishedTasks() const { return _shared->unfinished; }

std::shared_ptr<const DownloadTask> Downloader::createDownloadDataTask(const std::string& url,
                                                                       const std::string& identifier) {
  auto task = std::make_shared<DownloadTask>();
  task->requestURL = url;
  task->identifier = identifier;
  ++_shared->unfinished;
  std::shared_ptr<Shared> shared = _shared;
  auto* request = new HttpRequest();
  request->setRequestType(HttpRequest::Type::GET);
  request->setUrl(url);
  request->setMaxRedirects(_maxRedirects);
  // The client always answers on a later frame, on the main thread.
  request->setResponseCallback([shared, task](HttpClient*, HttpResponse* response) {
    // Counted down before the user's functions run, so they see a count without this task.
    --shared->unfinished;
    Downloader* owner = shared->owner;
    if (!owner) return;  // cancelled
    // Called through copies: the callback may destroy the downloader.
    long code = response->getResponseCode();
    // A 404 is a transfer that succeeded, so it fails here on its code and is reported as
    // ERROR_HTTP.
    if (response->isSucceed() && code >= 200 && code < 300) {
      auto* body = response->getResponseData();
      std::vector<unsigned char> data(body->begin(), body->end());
      auto success = owner->onDataTaskSuccess;
      if (success) success(*task, data);
    } else if (auto error = owner->onTaskError) {
      if (response->isSucceed())
        error(*task, ERROR_HTTP, CURL_HTTP_RETURNED_ERROR, "the server answered " + std::to_string(code));
      else
        error(*task, ERROR_TRANSFER, response->getCurlCode(), response->getErrorBuffer());
    }
  });
  HttpClient::getInstance()->send(request, shared->queue);
  // The client took its own reference in send().
  request->release();
  return task;
}

}  // namespace network
NS_CC_END
