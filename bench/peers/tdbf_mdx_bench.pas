{ The index work of bench_mdx_index done by Free Pascal's TDbf, for bench/mdx-compare.
  Each command prints "<command> ms <elapsed milliseconds of the work alone>".

    tdbf_mdx_bench build DIR TABLE        builds tag IND on ID (unique) into a new
                                          production index (the old one is removed)
    tdbf_mdx_bench seek DIR TABLE KEYFILE seeks every key of KEYFILE in tag IND (first key
                                          not less than it), the table opened shared
    tdbf_mdx_bench append DIR TABLE N     appends N records to the shared table with tag
                                          IND open }
program tdbf_mdx_bench;

{$mode objfpc}{$H+}

uses
  SysUtils, Classes, DB, dbf, dbf_common;

function OpenTable(const Dir, Name: string; Exclusive: Boolean): TDbf;
begin
  Result := TDbf.Create(nil);
  Result.FilePathFull := IncludeTrailingPathDelimiter(Dir);
  Result.TableName := Name;
  Result.Exclusive := Exclusive;
end;

procedure Report(const Command: string; Start: QWord);
begin
  WriteLn(Command, ' ms ', GetTickCount64 - Start);
end;

procedure Build(const Dir, Table: string);
var
  T: TDbf;
  Start: QWord;
begin
  DeleteFile(IncludeTrailingPathDelimiter(Dir) + ChangeFileExt(Table, '.mdx'));
  T := OpenTable(Dir, Table, True);
  T.Open;
  Start := GetTickCount64;
  T.AddIndex('IND', 'ID', [ixUnique]);
  Report('build', Start);
  T.Close;
  T.Free;
end;

procedure Seek(const Dir, Table, KeyFile: string);
var
  T: TDbf;
  Keys: TStringList;
  Start: QWord;
  i, Found: Integer;
begin
  Keys := TStringList.Create;
  Keys.LoadFromFile(KeyFile);
  T := OpenTable(Dir, Table, False);
  T.ReadOnly := True;
  T.Open;
  T.IndexName := 'IND';
  Found := 0;
  Start := GetTickCount64;
  for i := 0 to Keys.Count - 1 do
    if T.SearchKey(Keys[i], stGreaterEqual) then
      Inc(Found);
  Report('seek', Start);
  if Found = 0 then
    Halt(1);
  T.Close;
  T.Free;
  Keys.Free;
end;

procedure Append(const Dir, Table: string; Count: Integer);
var
  T: TDbf;
  Start: QWord;
  i: Integer;
begin
  T := OpenTable(Dir, Table, False);
  T.Open;
  T.IndexName := 'IND';
  Start := GetTickCount64;
  for i := 1 to Count do
  begin
    T.Append;
    T.FieldByName('ID').AsString := Format('A%.22d', [(Int64(i) * 7919) mod 1000003]);
    T.FieldByName('NVO').AsString := 'Appended water body ' + IntToStr(i);
    T.FieldByName('BVU').AsString := '0101';
    T.Post;
  end;
  Report('append', Start);
  T.Close;
  T.Free;
end;

begin
  if (ParamCount = 3) and (ParamStr(1) = 'build') then
    Build(ParamStr(2), ParamStr(3))
  else if (ParamCount = 4) and (ParamStr(1) = 'seek') then
    Seek(ParamStr(2), ParamStr(3), ParamStr(4))
  else if (ParamCount = 4) and (ParamStr(1) = 'append') then
    Append(ParamStr(2), ParamStr(3), StrToInt(ParamStr(4)))
  else
  begin
    WriteLn(StdErr, 'usage: tdbf_mdx_bench build|seek|append DIR TABLE [KEYFILE|N]');
    Halt(2);
  end;
end.
