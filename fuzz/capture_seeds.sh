#!/usr/bin/env bash
# Rebuilds the seed corpora in fuzz/corpus/ from the stand-in's answers (its fixture competitions
# 42 and 1057, live steps and injected faults), each list cut to a few elements so inputs stay
# small and the fuzzers fast. The hand-made seeds (hand_*) are kept.
#   fuzz/capture_seeds.sh build/bin/competition-standin
set -euo pipefail
standin=${1:?usage: capture_seeds.sh PATH/TO/competition-standin}
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
port_file=$(mktemp)
"$standin" --port 0 --quiet >"$port_file" &
pid=$!
trap 'kill $pid 2>/dev/null; rm -f "$port_file"' EXIT
for _ in $(seq 50); do grep -q listening "$port_file" && break; sleep 0.1; done
port=$(grep -o '[0-9]*$' "$port_file")
base=http://127.0.0.1:$port
query='app_id=2188371&app_secret=Qm7tVx2KpLw9RbZc4NeYh8Ud3FsGj6Ta&language=en'

call() { curl -s -d "$2" "$base/api.php/$1?$query"; }
admin() { curl -s -o /dev/null -d "$2" "$base/admin/$1"; }
# Cuts every list in an answer to its first N elements (a non-JSON answer stays as it is).
cut_lists() {
  python3 -c '
import json, sys
text = sys.stdin.read()
try:
    answer = json.loads(text)
except ValueError:
    sys.stdout.write(text); sys.exit()
def cut(v):
    if isinstance(v, list): return [cut(x) for x in v[:int(sys.argv[1])]]
    if isinstance(v, dict): return {k: cut(x) for k, x in v.items()}
    return v
json.dump(cut(answer), sys.stdout, ensure_ascii=False, separators=(",", ":"))' "$1"
}
save() { mkdir -p "$corpus/$1"; cat >"$corpus/$1/$2"; }

rm -f "$corpus"/*/standin_*
for id in 42 1057; do
  call competitionUserAll "competition_id=$id" | cut_lists 4 | save user_lists "standin_all_$id.json"
  call competitionUserTop "competition_id=$id" | cut_lists 4 | save user_lists "standin_top_$id.json"
  call competitionGetMatch "competition_id=$id" | cut_lists 2 | save match "standin_match_$id.json"
done
call competitionDetail "id=42" | save detail standin_detail_42.json
call competitionDetail "code=583104" | save detail standin_detail_583104.json
call competitionDetail "code=999999" | save detail standin_detail_unknown.json
# Both tracks alone, as the path parser gets them.
for f in "$corpus"/detail/standin_detail_42.json "$corpus"/detail/standin_detail_583104.json; do
  python3 -c 'import json,sys; sys.stdout.write(json.load(open(sys.argv[1]))["data"]["detail"]["type1"]["track_path"])' "$f" |
    save svg_path "standin_track_$(basename "$f" .json | sed 's/.*_//').svg"
done
# The bracket filling up in live mode.
admin live/step count=1
call competitionGetMatch competition_id=42 | cut_lists 3 | save match standin_match_live1.json
admin live/step count=3
call competitionGetMatch competition_id=42 | cut_lists 3 | save match standin_match_live4.json
admin reset ""
# Faults the stand-in can inject.
for kind in malformed wrongtypes; do
  admin fault "endpoint=*&kind=$kind"
  # A malformed answer is the first half of a long one: its first 3000 bytes do.
  limit=cat
  [ "$kind" = malformed ] && limit="head -c 3000"
  call competitionUserAll competition_id=42 | cut_lists 3 | $limit |
    save user_lists "standin_all_$kind.json"
  call competitionGetMatch competition_id=42 | cut_lists 2 | $limit |
    save match "standin_match_$kind.json"
  call competitionDetail id=42 | save detail "standin_detail_$kind.json"
done
admin fault "endpoint=*&kind=code&code=500&msg=busy"
call competitionUserTop competition_id=42 | save user_lists standin_top_code500.json
admin reset ""
call getConfigAll name=gp_login | save config standin_gp_login.json
call getConfigAll name=vantorq_forced_upgrade | save config standin_upgrade.json
admin login closed=1
call getConfigAll name=gp_login | save config standin_gp_login_closed.json
admin update "version=9.1.0&forced=1"
call getConfigAll name=vantorq_forced_upgrade | save config standin_upgrade_forced.json
# The QR-code login: a code, the polls before and after the phone confirms, an unknown attempt,
# and a code whose id is not a number.
admin reset ""
call loginQrcode login_source=Mac | save qr_login standin_login_qrcode.json
login_id=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["data"]["id"])' \
  "$corpus/qr_login/standin_login_qrcode.json")
call queryLoginQrcode "id=$login_id" | save qr_login standin_poll_waiting.json
admin confirm-login "id=$login_id"
call queryLoginQrcode "id=$login_id" | save qr_login standin_poll_confirmed.json
call queryLoginQrcode "id=999999" | save qr_login standin_poll_unknown.json
admin fault "endpoint=loginQrcode&kind=wrongtypes"
call loginQrcode login_source=Mac | save qr_login standin_login_wrongtypes.json
admin reset ""
# The configuration texts alone: the config fuzzer also wraps its input as the "data" text.
for f in "$corpus"/config/standin_gp_login.json "$corpus"/config/standin_upgrade_forced.json; do
  python3 -c 'import json,sys; sys.stdout.write(json.load(open(sys.argv[1]))["data"])' "$f" |
    save config "$(basename "$f" .json)_text.json"
done
ls "$corpus"/* | wc -l
