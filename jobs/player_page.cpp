/*
 * Writes the HTML pages that play an HLS stream with ArtPlayer, and reads such pages back.
 * VideoPageHtml and SeriesPlayerPage both build their head with PageHead, which puts the player's
 * script tags between two marker comments. WithPlayer, LoadsPlayerFromNpm and PagePlayerUrls later
 * find the player block by those same markers, and FilesOfPage reads the player box's attributes.
 * The remaining functions derive addresses and types: where a player file lives, which sheets a
 * thumbnail VTT names, and the iframe code that embeds a page.
 */
#include "jobs/player_page.h"

#include <algorithm>
#include <cstdio>

#include "jobs/previews.h"
#include "jobs/run_status.h"

namespace torvane {

namespace {

// A page is found and rewritten only through these exact lines; a page whose block uses other
// lines is not matched by WithPlayer, LoadsPlayerFromNpm or PagePlayerUrls.
constexpr std::string_view kPlayerStart = "<!-- torvane-player -->\n";
constexpr std::string_view kPlayerEnd = "<!-- /torvane-player -->\n";

Text PlayerTags(const PlayerSource& player) {
    Text tags(kPlayerStart);
    // One script tag per entry of kPlayerFiles, in that order, with each address HTML-escaped;
    // PagePlayerUrls undoes only the &amp; of that escaping.
    for (const PlayerFile& file : kPlayerFiles)
        tags += Join({"<script src=\"", HtmlEscape(PlayerFileUrl(player, file)), "\"></script>\n"});
    return tags + Text(kPlayerEnd);
}

// The player, shared by both pages. What a page names (its playlist, poster and previews) reaches it only through
// the box's data- attributes, never as script text. Rungs are named by their height ("720P"), by their rate when
// they have none, and by both when two share a height: the quality plugin keeps only one of equal names. With hls.js
// the poster is asked for once the first segment has come (or after 4 s): on a slow link its bytes would otherwise
// come before the first frame's, for a viewer who presses play at once. The subtitles the master declares get a
// 字幕 menu (hls.js shows the chosen one's cues on the video; the browser's own HLS has its own menu).
constexpr std::string_view kPlayerScript = u8R"JS(function torvaneLevelName(level, levels) {
  if (!level.height && !level.bitrate) return '原画';
  var name = level.height ? level.height + 'P' : Math.round(level.bitrate / 1000) + 'kbps';
  for (var i = 0; i < levels.length; i++)
    if (levels[i] !== level && level.height && levels[i].height === level.height)
      return name + ' ' + (level.bitrate / 1e6).toFixed(1) + 'M';
  return name;
}
function torvaneSubtitleMenu(art, hls) {
  var tracks = hls.subtitleTracks || [];
  if (!tracks.length) return;
  var current = hls.subtitleDisplay ? hls.subtitleTrack : -1;
  var items = tracks.map(function (track, i) {
    return { html: track.name || track.lang || ('字幕 ' + (i + 1)), value: i, default: current === i };
  });
  items.push({ html: '关闭', value: -1, default: current === -1 });
  var shown = current === -1 ? '字幕' : items[current].html;
  var choose = function (item) {
    hls.subtitleDisplay = item.value !== -1;
    if (item.value !== -1) hls.subtitleTrack = item.value;
    art.notice.show = '字幕：' + item.html;
    return item.value === -1 ? '字幕' : item.html;
  };
  art.controls.update({ name: 'torvane-subtitles', position: 'right', html: shown, style: { padding: '0 10px' },
                        selector: items, onSelect: choose });
  art.setting.update({ name: 'torvane-subtitles', html: '字幕', tooltip: shown, width: 200, selector: items,
                       onSelect: choose });
}
function torvanePlay(box) {
  var src = box.getAttribute('data-src');
  var poster = box.getAttribute('data-poster') || '';
  var thumbs = box.getAttribute('data-thumbs');
  var hlsWorks = !!(window.Hls && Hls.isSupported());
  var art;
  var plugins = [];
  if (hlsWorks) plugins.push(artplayerPluginHlsControl({
    quality: { control: true, setting: true, title: '清晰度', auto: '自动',
               getName: function (level) { return torvaneLevelName(level, art && art.hls ? art.hls.levels : [level]); } }
  }));
  if (thumbs) plugins.push(artplayerPluginVttThumbnail({ vtt: thumbs }));
  art = new Artplayer({
    container: box, url: src, type: 'm3u8', poster: hlsWorks ? '' : poster, lang: 'zh-cn',
    id: new URL(src, location.href).pathname, autoPlayback: true,
    setting: true, playbackRate: true, pip: true, fullscreen: true, fullscreenWeb: true, miniProgressBar: true,
    playsInline: true, moreVideoAttr: { preload: 'metadata' },
    customType: {
      m3u8: function (video, url, art) {
        if (hlsWorks) {
          if (art.hls) art.hls.destroy();
          var hls = new Hls();
          art.hls = hls;
          var posterShown = false;
          var showPoster = function () {
            if (posterShown || !poster) return;
            posterShown = true;
            art.poster = poster;
          };
          hls.once(Hls.Events.FRAG_LOADED, showPoster);
          hls.on(Hls.Events.ERROR, function (event, data) { if (data.fatal) showPoster(); });
          setTimeout(showPoster, 4000);
          hls.on(Hls.Events.MANIFEST_PARSED, function () {
            var control = art.plugins.artplayerPluginHlsControl;
            if (control) control.update();
          });
          hls.on(Hls.Events.SUBTITLE_TRACKS_UPDATED, function () { torvaneSubtitleMenu(art, hls); });
          hls.on(Hls.Events.SUBTITLE_TRACK_SWITCH, function () { torvaneSubtitleMenu(art, hls); });
          hls.loadSource(url);
          hls.attachMedia(video);
          art.on('destroy', function () { hls.destroy(); });
        } else if (video.canPlayType('application/vnd.apple.mpegurl')) {
          video.src = url;
        } else {
          art.notice.show = '此浏览器无法播放该视频';
        }
      }
    },
    plugins: plugins
  });
  ['playsinline', 'webkit-playsinline', 'x5-playsinline'].forEach(function (name) { art.video.setAttribute(name, ''); });
  return art;
}
)JS";

// The subtitles' cues are the browser's own (hls.js's text tracks), drawn at the video's foot: while the player's bar
// shows they move up above it, as ArtPlayer moves its own.
constexpr std::string_view kCueStyle =
    ".art-video-player.art-control-show video::-webkit-media-text-track-container,\n"
    ".art-video-player.art-hover video::-webkit-media-text-track-container { transform: translateY(-56px); }\n"
    "video::-webkit-media-text-track-container { transition: transform 0.2s; }\n";

// `preload`: the playlist and what follows it, asked for while the player's files come rather than after them.
Text PageHead(std::string_view title, const PlayerSource& player, std::string_view style, const TextList& preload = {}) {
    // One preload link per file, in the order given, placed before the style and the player's
    // scripts.
    Text early;
    for (const Text& file : preload)
        early += Join({"<link rel=\"preload\" href=\"", HtmlEscape(file), "\" as=\"fetch\" crossorigin>\n"});
    // The player block comes last in the head, after the page's style and the cue style.
    return Join({"<!doctype html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n",
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>", HtmlEscape(title),
                 "</title>\n", early, "<style>\n", style, kCueStyle, "</style>\n", PlayerTags(player), "</head>\n"});
}

// The folder part of an address or path, with its "/": "" for a bare name.
std::string_view FolderOf(std::string_view address) {
    size_t slash = address.find_last_of('/');
    // Cuts after the last '/': "v/index.m3u8" gives "v/", and "a/b/" gives itself.
    return slash == std::string_view::npos ? std::string_view() : address.substr(0, slash + 1);
}

}  // namespace

PlayerSource StoragePlayer(int depth, std::string_view version) {
    Text base;
    // One "../" per level, so depth 2 gives "../../" before the player folder and version. The
    // result is a path relative to the page and never the npm form.
    for (int i = 0; i < depth; ++i) base += "../";
    return {Join({base, kPlayerFolder, "/", version}), false};
}

Text PlayerFileUrl(const PlayerSource& source, const PlayerFile& file) {
    // The npm form is what LoadsPlayerFromNpm detects, by the "/npm/" it puts in each address.
    if (source.npm) return Join({source.base, "/npm/", file.npmPath});
    return Join({source.base, "/", file.name});
}

Text VideoPageHtml(const VideoPage& page, const PlayerSource& player) {
    // Only the playlist comes from the page and is escaped. The poster and thumbnail attributes
    // are fixed file names beside the page, present only when the page has those files.
    Text box = Join({"<div id=\"player\" data-src=\"", HtmlEscape(page.playlist), "\"",
                     page.poster ? Join({" data-poster=\"", kPosterFile, "\""}) : Text(),
                     page.thumbs ? Join({" data-thumbs=\"", kThumbsVttFile, "\""}) : Text(), "></div>\n"});
    return Join({PageHead(page.title, player,
                          "html, body { margin: 0; width: 100%; height: 100%; background: #000; overflow: hidden; }\n"
                          "#player { width: 100%; height: 100%; }\n",
                          [&] {
                              // The playlist is preloaded first, then the files of page.first in
                              // their order.
                              TextList preload{page.playlist};
                              preload.insert(preload.end(), page.first.begin(), page.first.end());
                              return preload;
                          }()),
                 "<body>\n", box, "<script>\n", kPlayerScript, "torvanePlay(document.getElementById('player'));\n",
                 "</script>\n</body>\n</html>\n"});
}

std::optional<Text> WithPlayer(std::string_view page, const PlayerSource& player) {
    size_t start = page.find(kPlayerStart);
    if (start == std::string_view::npos) return std::nullopt;
    // The end marker is looked for after the start. Text before the start and after the end marker
    // is kept as it was, and the block between, markers included, is written anew.
    size_t end = page.find(kPlayerEnd, start);
    if (end == std::string_view::npos) return std::nullopt;
    return Join({page.substr(0, start), PlayerTags(player), page.substr(end + kPlayerEnd.size())});
}

bool LoadsPlayerFromNpm(std::string_view page) {
    // Unlike in WithPlayer, the end marker is looked for from the page's start, hence the start <
    // end check.
    size_t start = page.find(kPlayerStart), end = page.find(kPlayerEnd);
    return start != std::string_view::npos && end != std::string_view::npos && start < end &&
           page.substr(start, end - start).find("/npm/") != std::string_view::npos;
}

TextList PagePlayerUrls(std::string_view page) {
    TextList urls;
    size_t start = page.find(kPlayerStart), end = page.find(kPlayerEnd);
    // No block, or markers out of order, gives an empty list.
    if (start == std::string_view::npos || end == std::string_view::npos || end < start) return urls;
    std::string_view block = page.substr(start, end - start);
    constexpr std::string_view kSrc = "<script src=\"";
    // Each search resumes one past the last match, so every script tag in the block is read in
    // order; a tag without its closing quote ends the list.
    for (size_t at = block.find(kSrc); at != std::string_view::npos; at = block.find(kSrc, at + 1)) {
        size_t from = at + kSrc.size(), to = block.find('"', from);
        if (to == std::string_view::npos) break;
        Text url(block.substr(from, to - from));
        // The tags were escaped as HTML; a player URL holds no other entity.
        for (size_t amp = url.find("&amp;"); amp != Text::npos; amp = url.find("&amp;", amp + 1)) url.erase(amp + 1, 4);
        urls.push_back(url);
    }
    return urls;
}

PageFiles FilesOfPage(std::string_view page) {
    PageFiles files;
    size_t box = page.find("<div id=\"player\"");
    if (box != std::string_view::npos) {
        // Only the first player box's opening tag is searched, so the series page's empty box
        // gives no poster or thumbnails.
        std::string_view tag = page.substr(box, page.find('>', box) - box);
        auto attribute = [&](std::string_view name) {
            // The key has a leading blank, so "data-poster" does not match the end of a longer
            // attribute name. Values come back as written, still HTML-escaped.
            Text key = Join({" ", name, "=\""});
            size_t at = tag.find(key);
            if (at == std::string_view::npos) return Text();
            size_t from = at + key.size(), to = tag.find('"', from);
            return to == std::string_view::npos ? Text() : Text(tag.substr(from, to - from));
        };
        // A missing attribute gives an empty text.
        files.poster = attribute("data-poster");
        files.thumbs = attribute("data-thumbs");
    }
    // The player addresses come from the marker block, whatever the box holds.
    files.players = PagePlayerUrls(page);
    return files;
}

TextList SheetsOfVtt(std::string_view vtt, size_t limit) {
    TextList sheets;
    for (std::string_view line : SplitLines(vtt)) {
        size_t hash = line.find("#xywh=");
        // A line that begins with "#xywh=" names no sheet, and a line without it is skipped;
        // "sheet1.jpg#xywh=0,0,160,90" gives "sheet1.jpg".
        if (hash == std::string_view::npos || hash == 0) continue;
        Text sheet(line.substr(0, hash));
        if (std::find(sheets.begin(), sheets.end(), sheet) != sheets.end()) continue;
        // Repeats are passed over before the limit is checked, so a sheet already seen never stops
        // the loop; a limit of 0 gives an empty list.
        if (sheets.size() >= limit) break;
        sheets.push_back(sheet);
    }
    return sheets;
}

Text ViewerFileType(std::string_view name) {
    // A query or fragment is cut off first, so "player.js?v=2" is still JavaScript. Any other
    // ending gives an empty type.
    std::string_view path = name.substr(0, name.find_first_of("?#"));
    if (EndsWith(path, ".html")) return "text/html";
    if (EndsWith(path, ".jpg")) return "image/jpeg";
    if (EndsWith(path, ".vtt")) return "text/vtt";
    if (EndsWith(path, ".js")) return "text/javascript";
    return "";
}

Text PageUrl(std::string_view playlistUrl) {
    std::string_view path = playlistUrl.substr(0, playlistUrl.find_first_of("?#"));
    // The page sits in the playlist's folder: "v/index.m3u8?t=1" gives "v/" followed by kPageFile,
    // and a bare name gives kPageFile alone.
    return Join({FolderOf(path), kPageFile});
}

Text IframeCode(std::string_view pageUrl, std::string_view title) {
    // The top padding of 56.25%, which is 9 / 16 of the width, keeps the box at 16:9, and the
    // iframe fills it.
    return Join({"<div style=\"position: relative; width: 100%; padding-top: 56.25%;\">\n",
                 "  <iframe src=\"", HtmlEscape(pageUrl), "\" title=\"", HtmlEscape(title), "\"\n",
                 "          style=\"position: absolute; top: 0; left: 0; width: 100%; height: 100%; border: 0;\"\n",
                 "          allow=\"autoplay; fullscreen; picture-in-picture\" allowfullscreen></iframe>\n",
                 "</div>\n"});
}

Text SeriesPlayerPage(std::string_view title, const std::vector<SeriesVideo>& videos, const PlayerSource& player) {
    Text items;
    for (size_t i = 0; i < videos.size(); ++i) {
        const SeriesVideo& v = videos[i];
        // The query and fragment are cut before the folder is taken, so the poster and thumbnail
        // paths sit beside the playlist itself.
        Text folder(FolderOf(std::string_view(v.playlist).substr(0, v.playlist.find_first_of("?#"))));
        Text poster = v.poster ? Join({folder, kPosterFile}) : Text();
        // Item i links to "#i" and carries the same data- attributes that the player box reads.
        // Without a poster, an empty block stands in its place, and the running time appears only
        // when hundredths are known.
        items += Join({"  <li><a href=\"#", std::to_string(i), "\" data-src=\"", HtmlEscape(v.playlist), "\"",
                       v.poster ? Join({" data-poster=\"", HtmlEscape(poster), "\""}) : Text(),
                       v.thumbs ? Join({" data-thumbs=\"", HtmlEscape(Join({folder, kThumbsVttFile})), "\""}) : Text(),
                       ">", v.poster ? Join({"<img src=\"", HtmlEscape(poster), "\" alt=\"\" loading=\"lazy\">"})
                                     : Text("<span class=\"blank\"></span>"),
                       "<span class=\"name\">", HtmlEscape(v.name), "</span>",
                       v.hundredths ? Join({"<span class=\"time\">", ClockText(*v.hundredths), "</span>"}) : Text(),
                       "</a></li>\n"});
    }
    // The page script reads the item number from the hash, using 0 when there is none or it is not
    // a number, and an out-of-range number picks the first item. Choosing an item marks it,
    // destroys the previous player, copies the item's attributes onto the box (removing those it
    // lacks) and starts a new player there. Each hash change repeats this.
    return Join({PageHead(title, player,
                          "body { font-family: \"Microsoft YaHei\", \"PingFang SC\", sans-serif; margin: 0 auto; "
                          "max-width: 1100px; padding: 0 12px 24px; }\n"
                          "h1 { font-size: 20px; margin: 16px 0; }\n"
                          "#stage { position: relative; width: 100%; padding-top: 56.25%; background: #000; }\n"
                          "#player { position: absolute; top: 0; left: 0; width: 100%; height: 100%; }\n"
                          "#list { list-style: none; padding: 0; display: grid; gap: 12px; "
                          "grid-template-columns: repeat(auto-fill, minmax(180px, 1fr)); }\n"
                          "#list a { display: block; color: #222; text-decoration: none; position: relative; }\n"
                          "#list img, #list .blank { display: block; width: 100%; aspect-ratio: 16 / 9; "
                          "object-fit: cover; background: #333; }\n"
                          "#list .name { display: block; margin-top: 4px; }\n"
                          "#list .time { position: absolute; right: 4px; top: 4px; background: rgba(0,0,0,.7); "
                          "color: #fff; font-size: 12px; padding: 1px 4px; }\n"
                          "#list a.current .name { font-weight: bold; color: #c00; }\n"),
                 "<body>\n<h1>", HtmlEscape(title), "</h1>\n<div id=\"stage\"><div id=\"player\"></div></div>\n",
                 "<ol id=\"list\">\n", items, "</ol>\n<script>\n", kPlayerScript,
                 "(function () {\n",
                 "  var box = document.getElementById('player');\n",
                 "  var links = document.querySelectorAll('#list a');\n",
                 "  var art = null;\n",
                 "  function choose(i) {\n",
                 "    var chosen = links[i] || links[0];\n",
                 "    if (!chosen) return;\n",
                 "    for (var k = 0; k < links.length; k++) links[k].className = links[k] === chosen ? 'current' : '';\n",
                 "    if (art) art.destroy(false);\n",
                 "    ['data-src', 'data-poster', 'data-thumbs'].forEach(function (name) {\n",
                 "      if (chosen.hasAttribute(name)) box.setAttribute(name, chosen.getAttribute(name));\n",
                 "      else box.removeAttribute(name);\n",
                 "    });\n",
                 "    art = torvanePlay(box);\n",
                 "  }\n",
                 "  function fromAddress() { choose(parseInt(location.hash.slice(1), 10) || 0); }\n",
                 "  window.addEventListener('hashchange', fromAddress);\n",
                 "  fromAddress();\n",
                 "})();\n</script>\n</body>\n</html>\n"});
}

}  // namespace torvane
