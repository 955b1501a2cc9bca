{ An independent reader and writer of dBase tables with ".mdx" indexes (Free Pascal's
  TDbf), driven by the index tests.

    mdx_peer create DIR
      creates SVOGVR.DBF and INN.DBF in DIR with their production indexes, TDbf building
      and maintaining every tag: SVOGVR tag IND on ID (unique, added before the records,
      so kept up record by record) and tag NVO on NVO (duplicates, added afterwards, so
      built at once); INN tag IND on INN (duplicates, before) and tag UNQ on INN (unique,
      after). Every tenth record is deleted at the end.

    mdx_peer dump DIR TABLE TAG KEYFILE
      walks tag TAG of DIR/TABLE (deleted records shown) and prints "R <record> <key>"
      per entry, then for each line of KEYFILE seeks the first key not less than it and
      prints "S <line> <record>" (record 0 past the end).

    mdx_peer append DIR TABLE FIELD VALUE
      appends one record to DIR/TABLE with FIELD set to VALUE, TDbf keeping every tag.

    mdx_peer reindex DIR TABLE
      regenerates every tag of DIR/TABLE's production index. }
program mdx_peer;

{$mode objfpc}{$H+}

uses
  SysUtils, Classes, DB, dbf, dbf_common;

function OpenTable(const Dir, Name: string): TDbf;
begin
  Result := TDbf.Create(nil);
  Result.FilePathFull := IncludeTrailingPathDelimiter(Dir);
  Result.TableName := Name;
  Result.TableLevel := 4;
  Result.Exclusive := True;
end;

{ Fields from a list "NAME,T,width,dec;..." (character and numeric fields only). }
procedure DefineFields(T: TDbf; const List: string);
var
  Items, Parts: TStringList;
  i: Integer;
begin
  Items := TStringList.Create;
  Parts := TStringList.Create;
  try
    Items.Delimiter := ';';
    Items.StrictDelimiter := True;
    Items.DelimitedText := List;
    Parts.Delimiter := ',';
    Parts.StrictDelimiter := True;
    for i := 0 to Items.Count - 1 do
    begin
      if Items[i] = '' then
        Continue;
      Parts.DelimitedText := Items[i];
      if Parts[1] = 'C' then
        T.FieldDefs.Add(Parts[0], ftString, StrToInt(Parts[2]))
      else
        T.FieldDefs.Add(Parts[0], ftFloat);
    end;
  finally
    Parts.Free;
    Items.Free;
  end;
end;

procedure DeleteEveryTenth(T: TDbf);
var
  i: Integer;
begin
  T.IndexName := '';
  for i := 1 to T.PhysicalRecordCount do
    if i mod 10 = 0 then
    begin
      T.PhysicalRecNo := i;
      T.Delete;
    end;
end;

procedure CreateTables(const Dir: string);
var
  T: TDbf;
  i: Integer;
begin
  T := OpenTable(Dir, 'SVOGVR.DBF');
  DefineFields(T, 'ID,C,23,0;KVO,C,50,0;NVO,C,60,0;OP,C,60,0;PR,C,60,0;IDPR,C,23,0;' +
    'RUS,N,8,2;LEN,N,9,3;AREA,N,12,3;PL,C,2,0;NEW,C,1,0;BVU,C,4,0;SOTR,C,20,0;' +
    'DAT,C,8,0;VREM,C,1,0;CUDA,C,1,0;');
  T.CreateTable;
  T.Open;
  T.AddIndex('IND', 'ID', [ixUnique]);
  for i := 1 to 1500 do
  begin
    T.Append;
    T.FieldByName('ID').AsString := Format('0101%.19d', [(Int64(i) * 7919) mod 1201]);
    T.FieldByName('NVO').AsString := Format('R%.3d %d', [i mod 97, i]);
    T.Post;
  end;
  T.AddIndex('NVO', 'NVO', []);
  DeleteEveryTenth(T);
  T.Close;
  T.Free;

  T := OpenTable(Dir, 'INN.DBF');
  DefineFields(T, 'INN,C,12,0;NAME,C,200,0;OKPO,C,10,0;OKPF,C,02,0;OKFS,C,02,0;' +
    'OKVED,C,08,0;OKONX,C,05,0;OGRN,C,15,0;UADR,C,160,0;FADR,C,160,0;TIP,C,2,0;' +
    'BVU,C,4,0;ERR,C,3,0;GUIV,C,6,0;NEW,C,1,0;SOTR,C,20,0;DAT,C,8,0;');
  T.CreateTable;
  T.Open;
  T.AddIndex('IND', 'INN', []);
  for i := 1 to 2500 do
  begin
    T.Append;
    if i mod 3 = 0 then
      T.FieldByName('INN').AsString := Format('%.12d', [500100000000 + (Int64(i) * 31) mod 900])
    else
      T.FieldByName('INN').AsString := Format('%.10d', [7700000000 + (Int64(i) * 31) mod 1700]);
    T.FieldByName('NAME').AsString := Format('Water user %d', [i]);
    T.Post;
  end;
  T.AddIndex('UNQ', 'INN', [ixUnique]);
  DeleteEveryTenth(T);
  T.Close;
  T.Free;
end;

procedure Dump(const Dir, Table, Tag, KeyFile: string);
var
  T: TDbf;
  Keys: TStringList;
  Field: TField;
  i: Integer;
begin
  T := OpenTable(Dir, Table);
  T.Exclusive := False;
  T.ReadOnly := True;
  T.ShowDeleted := True;
  T.Open;
  T.IndexName := Tag;
  Field := T.FieldByName(T.Indexes.GetIndexByName(Tag).Expression);
  T.First;
  while not T.EOF do
  begin
    WriteLn('R ', T.PhysicalRecNo, ' ', TrimRight(Field.AsString));
    T.Next;
  end;
  Keys := TStringList.Create;
  try
    Keys.LoadFromFile(KeyFile);
    for i := 0 to Keys.Count - 1 do
    begin
      if not T.SearchKey(Keys[i], stGreaterEqual) or T.EOF then
        WriteLn('S ', Keys[i], ' 0')
      else
        WriteLn('S ', Keys[i], ' ', T.PhysicalRecNo);
    end;
  finally
    Keys.Free;
  end;
  T.Close;
  T.Free;
end;

procedure AppendOne(const Dir, Table, Field, Value: string);
var
  T: TDbf;
begin
  T := OpenTable(Dir, Table);
  T.Open;
  T.Append;
  T.FieldByName(Field).AsString := Value;
  T.Post;
  T.Close;
  T.Free;
end;

procedure Reindex(const Dir, Table: string);
var
  T: TDbf;
begin
  T := OpenTable(Dir, Table);
  T.Open;
  T.RegenerateIndexes;
  T.Close;
  T.Free;
end;

begin
  if (ParamCount = 2) and (ParamStr(1) = 'create') then
    CreateTables(ParamStr(2))
  else if (ParamCount = 5) and (ParamStr(1) = 'dump') then
    Dump(ParamStr(2), ParamStr(3), ParamStr(4), ParamStr(5))
  else if (ParamCount = 5) and (ParamStr(1) = 'append') then
    AppendOne(ParamStr(2), ParamStr(3), ParamStr(4), ParamStr(5))
  else if (ParamCount = 3) and (ParamStr(1) = 'reindex') then
    Reindex(ParamStr(2), ParamStr(3))
  else
  begin
    WriteLn(StdErr, 'usage: mdx_peer create DIR | dump DIR TABLE TAG KEYFILE | ' +
      'append DIR TABLE FIELD VALUE | reindex DIR TABLE');
    Halt(2);
  end;
end.
